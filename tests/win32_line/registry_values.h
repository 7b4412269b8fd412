// SPDX-License-Identifier: MIT
#pragma once

#include "serial_comm_registry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>
#include <vector>

#include <windows.h>

// Registry values as the tests make them, and the keys they make them in.

struct Value {
    QString name;
    DWORD type = REG_SZ;
    QByteArray data;
};

inline QByteArray utf16Data(const QString& s, bool terminated = true)
{
    QByteArray bytes(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    if (terminated)
        bytes.append(2, '\0');
    return bytes;
}

inline Value sz(const QString& name, const QString& data)
{
    return {name, REG_SZ, utf16Data(data)};
}

using Values = QList<Value>;

inline bool setValue(HKEY key, const Value& value)
{
    const std::wstring name = value.name.toStdWString();
    return RegSetValueExW(key, name.c_str(), 0, value.type,
                          reinterpret_cast<const BYTE*>(value.data.constData()),
                          DWORD(value.data.size())) == ERROR_SUCCESS;
}

// A key of the test's own under HKEY_CURRENT_USER, removed with everything in it.
class TestKey
{
public:
    TestKey()
    {
        m_path = QStringLiteral("Software\\psxpad-tests\\%1").arg(GetCurrentProcessId());
        const std::wstring path = m_path.toStdWString();
        m_ok = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                               nullptr, &m_key, nullptr) == ERROR_SUCCESS;
    }
    ~TestKey()
    {
        if (!m_ok)
            return;
        RegCloseKey(m_key);
        const std::wstring path = m_path.toStdWString();
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    bool ok() const { return m_ok; }
    HKEY key() const { return m_key; }
    std::wstring path() const { return m_path.toStdWString(); }

private:
    QString m_path;
    HKEY m_key = nullptr;
    bool m_ok = false;
};

// The system's key, opened for writing: wine lets any program do that, Windows only an
// administrator.
class SystemKey
{
public:
    SystemKey()
    {
        m_ok = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_SET_VALUE | KEY_QUERY_VALUE,
                             &m_key) == ERROR_SUCCESS;
    }
    ~SystemKey()
    {
        for (const std::wstring& name : m_added)
            RegDeleteValueW(m_key, name.c_str());
        if (m_ok)
            RegCloseKey(m_key);
    }
    bool ok() const { return m_ok; }
    bool add(const Value& value)
    {
        m_added.push_back(value.name.toStdWString());
        return setValue(m_key, value);
    }
    bool remove(const QString& name)
    {
        return RegDeleteValueW(m_key, name.toStdWString().c_str()) == ERROR_SUCCESS;
    }

private:
    HKEY m_key = nullptr;
    bool m_ok = false;
    std::vector<std::wstring> m_added;
};
