// SPDX-License-Identifier: MIT
#include "serial_comm_registry.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Value names are at most 16383 characters.
constexpr DWORD kMaxValueName = 16384;
// The data can change between asking its size and reading it.
constexpr int kReadAttempts = 3;

// Names are collected in full before any data is read; a value deleted in between is caught later,
// when readValue returns false.
QStringList valueNames(HKEY key)
{
    QStringList names;
    std::vector<wchar_t> name(kMaxValueName + 1);
    for (DWORD index = 0;; ++index) {
        // RegEnumValueW overwrites length with the name's length without its null, so the full
        // capacity has to be set again on each pass.
        DWORD length = DWORD(name.size());
        const LSTATUS status =
            RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        // The normal end of the list and a real error both stop here, keeping the names found so
        // far.
        if (status != ERROR_SUCCESS)
            break;
        names << QString::fromWCharArray(name.data(), int(length));
    }
    return names;
}

bool isText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// false when the value is gone; `type` tells whether `text` was read.
bool readValue(HKEY key, const std::wstring& name, DWORD* type, QString* text)
{
    std::vector<wchar_t> data(64);
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        DWORD size = DWORD(data.size() * sizeof(wchar_t));
        const LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, type,
                                                reinterpret_cast<BYTE*>(data.data()), &size);
        if (status == ERROR_MORE_DATA) {
            // size now holds the needed bytes; the extra element covers an odd count: 131 bytes
            // give 65 + 1 = 66 elements, or 132 bytes.
            data.resize(size / sizeof(wchar_t) + 1);
            continue;
        }
        if (status != ERROR_SUCCESS)
            return false;
        // "COM5" stored with its null is 10 bytes, 5 characters, cut to 4 at the null; without it,
        // find returns npos and min picks the stored 4.
        if (isText(*type)) {
            // Stored text need not end with its terminating null, or may hold one early.
            const std::wstring_view stored(data.data(), size / sizeof(wchar_t));
            *text = QString::fromWCharArray(stored.data(),
                                            int(std::min(stored.find(L'\0'), stored.size())));
        }
        return true;
    }
    // Data that outgrew the buffer on every attempt is reported like a value that is gone.
    return false;
}

} // namespace

RegistryPortNames readRegistryPortNames(HKEY root, const wchar_t* subKey)
{
    RegistryPortNames ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ports;
    for (const QString& name : valueNames(key)) {
        DWORD type = REG_NONE;
        QString text;
        if (!readValue(key, name.toStdWString(), &type, &text))
            continue;
        if (!isText(type)) {
            ports.fault = QStringLiteral("Invalid registry data type: \"%1\"").arg(name);
            // Leaves the loop rather than the function, so the key is still closed below.
            break;
        }
        ports.names << text;
    }
    RegCloseKey(key);
    return ports;
}
