// SPDX-License-Identifier: MIT
// Says which of two top-level windows Windows stacks above the other: prints "under" when the
// first stands under the second, "over" when above it.
//   window_order TITLE OTHER_TITLE   (exit 1: either window is missing)
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 3)
        return 2;
    const HWND window = FindWindowW(nullptr, argv[1]);
    const HWND other = FindWindowW(nullptr, argv[2]);
    if (!window || !other)
        return 1;
    // The windows above this one, nearest first, up to the top of the order.
    for (HWND above = GetWindow(window, GW_HWNDPREV); above;
         above = GetWindow(above, GW_HWNDPREV)) {
        if (above == other) {
            std::puts("under");
            return 0;
        }
    }
    std::puts("over");
    return 0;
}
