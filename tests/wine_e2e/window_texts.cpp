// SPDX-License-Identifier: MIT
// Prints, one a line as UTF-8, the texts of the controls of the visible top-level window whose
// title is TITLE: a message box's words and its buttons. A box that the program did not draw
// itself (the installer's) cannot be copied with Ctrl+C under wine.
//   window_texts TITLE   (exit 1: no such window)
#include <windows.h>

#include <cstdio>
#include <string>

namespace
{

void printText(HWND control)
{
    wchar_t text[4096];
    const int length = GetWindowTextW(control, text, 4096);
    if (length <= 0)
        return;
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());
}

BOOL CALLBACK eachControl(HWND control, LPARAM)
{
    printText(control);
    return TRUE;
}

struct Search {
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK eachWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t title[512];
    if (IsWindowVisible(window) && GetWindowTextW(window, title, 512) > 0 &&
        std::wstring(title) == search->title) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 2)
        return 2;
    Search search{argv[1], nullptr};
    EnumWindows(eachWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return 1;
    EnumChildWindows(search.found, eachControl, 0);
    return 0;
}
