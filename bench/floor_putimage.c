/* SPDX-License-Identifier: MIT
 * Copyright (c) 2026 The mofunews team
 *
 * The fair floor: what the toy's tick costs a program with no toolkit that does the same
 * work. A 320x64 undecorated window (times the scale given as the one argument); every
 * 50 ms, on an absolute schedule, the 240x16 strip of the text row is composed in the
 * program (a long prepared line of pixels, 3 px further left each tick) and sent whole
 * with XPutImage, as a toolkit's backing store sends what it painted. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { width = 320, height = 64, strip_left = 64, strip_top = 16, strip_width = 240, strip_height = 16, step = 3 };
enum { line_width = 2048, period_ms = 50 };

static long long now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* One tick: the visible part of the line copied into the strip and sent (kept a function of
 * its own, so that callgrind counts the ticks). */
__attribute__((noinline)) static void send_strip(
    Display* display, Window window, GC gc, XImage* strip, uint32_t const* line, int scale, int x)
{
    int const w = strip_width * scale;
    int const h = strip_height * scale;
    int const span = line_width * scale;
    for (int row = 0; row < h; ++row) {
        uint32_t* out = (uint32_t*)(void*)(strip->data + (ptrdiff_t)row * strip->bytes_per_line);
        uint32_t const* in = line + (ptrdiff_t)row * span;
        int const from = (x * scale) % span;
        int const first = span - from < w ? span - from : w;
        memcpy(out, in + from, (size_t)first * 4);
        memcpy(out + first, in, (size_t)(w - first) * 4);
    }
    XPutImage(display, window, gc, strip, 0, 0, strip_left * scale, strip_top * scale, (unsigned)w, (unsigned)h);
    XFlush(display);
}

int main(int argc, char** argv)
{
    int const scale = argc > 1 ? atoi(argv[1]) : 1;
    if (scale < 1 || scale > 4) {
        fprintf(stderr, "floor_putimage: the scale is 1 to 4\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "floor_putimage: cannot open the display\n");
        return 1;
    }
    int const screen = DefaultScreen(display);
    Visual* const visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != 24) {
        fprintf(stderr, "floor_putimage: needs a 24-bit screen\n");
        return 1;
    }
    Window const window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, (unsigned)(width * scale),
        (unsigned)(height * scale), 0, BlackPixel(display, screen), WhitePixel(display, screen));
    Atom const motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    long const hints[5] = { 2 /* decorations given */, 0, 0 /* none */, 0, 0 };
    XChangeProperty(display, window, motif, motif, 32, PropModeReplace, (unsigned char const*)hints, 5);
    XStoreName(display, window, "floor_putimage");

    /* A line of dark "glyphs" on white, prepared once. */
    int const span = line_width * scale;
    int const h = strip_height * scale;
    uint32_t* line = malloc((size_t)span * (size_t)h * 4);
    char* pixels = malloc((size_t)strip_width * (size_t)scale * (size_t)h * 4);
    if (line == NULL || pixels == NULL)
        return 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < span; ++x) {
            int const gx = x / scale % 8;
            int const gy = y / scale;
            line[(ptrdiff_t)y * span + x]
                = (gx < 6 && gy > 2 && gy < 13 && ((x / scale / 8 + gy) % 3 != 0)) ? 0x202020u : 0xffffffu;
        }
    XImage* strip
        = XCreateImage(display, visual, 24, ZPixmap, 0, pixels, (unsigned)(strip_width * scale), (unsigned)h, 32, 0);
    GC const gc = XCreateGC(display, window, 0, NULL);

    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XFlush(display);

    int x = 0;
    long long next = now_ns() + period_ms * 1000000LL;
    struct pollfd connection = { ConnectionNumber(display), POLLIN, 0 };
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        long long const wait_ns = next - now_ns();
        if (wait_ns > 0) {
            int const ready = poll(&connection, 1, (int)((wait_ns + 999999) / 1000000));
            if (ready < 0 && errno != EINTR)
                return 1;
            if (ready != 0 || now_ns() < next)
                continue;
        }
        next += period_ms * 1000000LL;
        x = (x + step) % line_width;
        send_strip(display, window, gc, strip, line, scale, x);
    }
}
