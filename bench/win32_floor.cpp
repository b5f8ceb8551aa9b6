// The Win32 floor for bench_wine_phases: the least a Windows program does for a phase, no Qt. A
// window whose client area FillRect paints green and red by turns, each phase a high-resolution
// waitable timer set for 10 ms when the last one ends, waited for in the message loop. Prints the
// median, 99th percentile and largest lateness in ms and how many came early.
//   bench_win32_floor [PHASES]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int periodMs = 10;
bool green = false;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(green ? RGB(0, 255, 0) : RGB(255, 0, 0));
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char *argv[]) {
    const int phases = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1000;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"floor";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"floor", L"floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                150, nullptr, nullptr, windowClass.hInstance, nullptr);
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0x00000002, TIMER_ALL_ACCESS);

    std::vector<double> lateness;
    Clock::time_point deadline;
    const auto arm = [&] {
        deadline = Clock::now() + std::chrono::milliseconds(periodMs);
        LARGE_INTEGER due;
        due.QuadPart = -LONGLONG(periodMs) * 10'000;
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    };
    arm();
    while (int(lateness.size()) < phases) {
        if (MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) {
            lateness.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - deadline).count());
            green = !green;
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
            arm();
            continue;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    DestroyWindow(window);
    CloseHandle(timer);

    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double fraction) {
        return lateness[std::min(lateness.size() - 1, std::size_t(fraction * lateness.size()))];
    };
    const long early =
        std::count_if(lateness.begin(), lateness.end(), [](double l) { return l < 0; });
    std::printf("%-34s median %6.3f  p99 %6.3f  max %6.3f  early %ld of %zu\n",
                "floor (waitable timer, FillRect)", at(0.5), at(0.99), lateness.back(), early,
                lateness.size());
    return 0;
}
