// SPDX-License-Identifier: MIT
// The toy's tick timer alone: a periodic high-resolution waitable timer at 50 ms, with or
// without the tolerable delay the toy gives it, timed with QueryPerformanceCounter.
//   timer_bench SECONDS TOLERABLE_DELAY_MS   prints the mean, standard deviation, 99th
//                                            percentile and largest gap between ticks, in ms
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <numeric>
#include <vector>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x2;
#endif

int wmain(int argc, wchar_t** argv)
{
    double const seconds = argc > 1 ? std::wcstod(argv[1], nullptr) : 20;
    ULONG const tolerable = argc > 2 ? static_cast<ULONG>(std::wcstoul(argv[2], nullptr, 10)) : 5;
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer == nullptr)
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    LARGE_INTEGER due;
    due.QuadPart = -500000;
    SetWaitableTimerEx(timer, &due, 50, nullptr, nullptr, nullptr, tolerable);
    LARGE_INTEGER frequency;
    LARGE_INTEGER last;
    QueryPerformanceFrequency(&frequency);
    WaitForSingleObject(timer, INFINITE);
    QueryPerformanceCounter(&last);
    std::vector<double> gaps;
    auto const ticks = static_cast<std::size_t>(seconds * 20);
    while (gaps.size() < ticks) {
        WaitForSingleObject(timer, INFINITE);
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        gaps.push_back(static_cast<double>(now.QuadPart - last.QuadPart) * 1000.0 / frequency.QuadPart);
        last = now;
    }
    double const mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / gaps.size();
    double squares = 0;
    for (double const gap : gaps)
        squares += (gap - mean) * (gap - mean);
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    std::printf("tolerable %lu ms: %zu ticks, mean %.3f ms, sd %.3f ms, p99 %.3f ms, max %.3f ms\n", tolerable,
        gaps.size(), mean, std::sqrt(squares / gaps.size()), sorted[sorted.size() * 99 / 100], sorted.back());
    return 0;
}
