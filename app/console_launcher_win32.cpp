// SPDX-License-Identifier: MIT
// psxpad.com, the console launcher of psxpad.exe. A GUI program started from a console does not
// hold the console: the prompt comes back at once, and its --help or --version text lands after
// the prompt. Typed as `psxpad`, the console finds psxpad.com before psxpad.exe (.COM comes
// first among the program extensions), and this launcher starts psxpad.exe beside it with the
// same arguments: for a text (help, version, a refused command line) it waits, so that the text
// is written into this console, which psxpad.exe attaches to, before the prompt returns, and it
// ends with psxpad.exe's exit code; for the program's windows it returns at once, as starting a
// GUI program from a console does.
#include "command_line.h"

#include <QStringList>

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace
{

// Where psxpad.exe is: the launcher's own path with the other extension.
std::wstring programBeside()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t dot = path.find_last_of(L'.');
    const std::size_t slash = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return path + L".exe";
    return path.substr(0, dot) + L".exe";
}

// The command line after the program's own name, exactly as it was typed, so that every quote
// reaches psxpad.exe as it reached the launcher. The name ends at its closing quote when it is
// quoted, else at the first blank: that is how Windows itself reads it.
std::wstring argumentsAfterName(const wchar_t* line)
{
    const wchar_t* p = line;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    return p;
}

QStringList argumentsOf(const wchar_t* line)
{
    QStringList arguments;
    int count = 0;
    wchar_t** list = CommandLineToArgvW(line, &count);
    if (!list)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments << QString::fromWCharArray(list[i]);
    LocalFree(list);
    return arguments;
}

// A standard handle redirected to a file or a pipe, as an inheritable copy for psxpad.exe; null
// for a console, which psxpad.exe reaches by attaching to this launcher's.
HANDLE redirected(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE)
        return nullptr;
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

} // namespace

int main()
{
    const std::wstring program = programBeside();
    const wchar_t* line = GetCommandLineW();
    std::wstring childLine = L"\"" + program + L"\"" + argumentsAfterName(line);
    const bool showsWindows = readCommandLine(argumentsOf(line)).action == CommandLine::Action::Run;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const HANDLE handles[] = {redirected(STD_INPUT_HANDLE), redirected(STD_OUTPUT_HANDLE),
                              redirected(STD_ERROR_HANDLE)};
    const bool anyRedirected = handles[0] || handles[1] || handles[2];
    if (anyRedirected) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = handles[0];
        startup.hStdOutput = handles[1];
        startup.hStdError = handles[2];
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), childLine.data(), nullptr, nullptr, anyRedirected, 0,
                        nullptr, nullptr, &startup, &process)) {
        const DWORD code = GetLastError();
        std::fprintf(stderr, "psxpad: cannot start %ls (win error code: %lu)\n", program.c_str(),
                     code);
        return 1;
    }
    for (const HANDLE handle : handles) {
        if (handle)
            CloseHandle(handle);
    }
    CloseHandle(process.hThread);
    DWORD code = 0;
    if (!showsWindows) {
        WaitForSingleObject(process.hProcess, INFINITE);
        if (!GetExitCodeProcess(process.hProcess, &code))
            code = 1;
    }
    CloseHandle(process.hProcess);
    return int(code);
}
