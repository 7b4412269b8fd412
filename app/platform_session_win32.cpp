// SPDX-License-Identifier: MIT
#include "platform_session.h"

#include <cstdio>

#include <windows.h>

struct ApplicationStart::Guard {
};

bool windowsCanBeShown(bool)
{
    return true;
}

namespace
{

// A handle that leads somewhere: a file, a pipe or a console given by whoever started us.
bool leadsSomewhere(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void showCommandLineText(const QString& text, bool refusal)
{
    const DWORD which = refusal ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    FILE* stream = refusal ? stderr : stdout;
    if (!leadsSomewhere(which)) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
            MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()), L"psxpad",
                        MB_OK | (refusal ? MB_ICONERROR : MB_ICONINFORMATION));
            return;
        }
        std::freopen("CONOUT$", "w", stream);
    }
    std::fputs(qPrintable(text), stream);
    std::fflush(stream);
}

std::shared_ptr<void> markRunning()
{
    // Both namespaces: the installer runs elevated, possibly in another session than a user's
    // running copy, and finds the global name; the local one covers a session that may not
    // create global objects.
    HANDLE local = CreateMutexW(nullptr, FALSE, L"" PSXPAD_RUNNING_MUTEX);
    HANDLE global = CreateMutexW(nullptr, FALSE, L"Global\\" PSXPAD_RUNNING_MUTEX);
    return std::shared_ptr<void>(nullptr, [local, global](void*) {
        if (local)
            CloseHandle(local);
        if (global)
            CloseHandle(global);
    });
}

ApplicationStart::ApplicationStart() = default;

ApplicationStart::~ApplicationStart() = default;

std::unique_ptr<QObject> watchEndRequests(std::function<void()>)
{
    return std::make_unique<QObject>();
}

void endBeforeToolkitTeardown(int) {}
