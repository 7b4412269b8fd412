// SPDX-License-Identifier: MIT
// Prints where Windows has a top-level window as a user sees it, title bar included, and the
// work area of the monitor it is on, in device pixels: "x y width height work_x work_y
// work_width work_height". Under wine without a window manager nobody draws the frames, so this
// is the only way to see them. The sizing borders at the sides and the bottom are left out: on
// Windows 10 and 11 they are invisible (and may lie off the screen), and the toolkit places
// windows by the visible frame.
//   window_rect TITLE   (exit 1: no such window)
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 2)
        return 2;
    // In device pixels, as the screen has them, whatever the scale.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (!window)
        return 1;
    RECT frame;
    RECT client;
    if (!GetWindowRect(window, &frame) || !GetClientRect(window, &client))
        return 1;
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    frame.left = topLeft.x;
    frame.right = bottomRight.x;
    frame.bottom = bottomRight.y;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return 1;
    const RECT& work = monitor.rcWork;
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", frame.left, frame.top,
                frame.right - frame.left, frame.bottom - frame.top, work.left, work.top,
                work.right - work.left, work.bottom - work.top);
    return 0;
}
