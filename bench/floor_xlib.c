/* SPDX-License-Identifier: MIT */
/* The blit limit: what moving a line of text costs a program with no toolkit at all.
 * A 320x64 undecorated window; every 50 ms, on an absolute schedule, the text row is
 * cleared and one line of text drawn 3 px further left with the server's own font.
 * process_bench.py measures it exactly as it measures the real program. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

enum { width = 320, height = 64, row_top = 16, row_height = 16, start = 304, end = 64, step = 3, period_ms = 50 };

static long long now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "floor_xlib: cannot open the display\n");
        return 1;
    }
    int const screen = DefaultScreen(display);
    unsigned long const white = WhitePixel(display, screen);
    unsigned long const black = BlackPixel(display, screen);
    Window const window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, black, white);

    /* No frame: the same request Qt makes for a frameless window. */
    Atom const motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    long const hints[5] = { 2 /* decorations given */, 0, 0 /* none */, 0, 0 };
    XChangeProperty(display, window, motif, motif, 32, PropModeReplace, (unsigned char const*)hints, 5);
    XSizeHints size = { 0 };
    size.flags = PMinSize | PMaxSize;
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    XSetWMNormalHints(display, window, &size);
    XStoreName(display, window, "floor_xlib");

    XFontStruct* font = XLoadQueryFont(display, "fixed");
    if (font == NULL) {
        fprintf(stderr, "floor_xlib: the server has no font \"fixed\"\n");
        return 1;
    }
    GC const text = XCreateGC(display, window, 0, NULL);
    XSetForeground(display, text, black);
    XSetFont(display, text, font->fid);
    GC const paper = XCreateGC(display, window, 0, NULL);
    XSetForeground(display, paper, white);

    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XFlush(display);

    static char const line[] = "Floor news: nothing is happening anywhere at all";
    int const line_width = XTextWidth(font, line, (int)strlen(line));
    int const baseline = row_top + (row_height + font->ascent - font->descent) / 2;
    int x = start;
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
            if (ready != 0)
                continue;
            if (now_ns() < next)
                continue;
        }
        next += period_ms * 1000000LL;
        x = x + line_width < end ? start : x - step;
        XFillRectangle(display, window, paper, 0, row_top, width, row_height);
        XDrawString(display, window, text, x, baseline, line, (int)strlen(line));
        XFlush(display);
    }
}
