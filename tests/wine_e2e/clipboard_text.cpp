// SPDX-License-Identifier: MIT
// Prints the text on the Windows clipboard, as UTF-8. The tests under wine copy a message box
// with Ctrl+C and read its words with this: there is no other way to see them from outside.
#include <windows.h>

#include <cstdio>
#include <string>

int main()
{
    if (!OpenClipboard(nullptr))
        return 1;
    int status = 2;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            const int size =
                WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
            std::string utf8(size > 0 ? size - 1 : 0, '\0');
            if (size > 1)
                WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
            std::fwrite(utf8.data(), 1, utf8.size(), stdout);
            GlobalUnlock(data);
            status = 0;
        }
    }
    CloseClipboard();
    return status;
}
