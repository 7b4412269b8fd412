// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <windows.h>

// Where Windows lists its serial ports: one value per port, its data the port's name ("COM5").
inline constexpr wchar_t kSerialCommKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

struct RegistryPortNames {
    // The text data of the key's values, in the order the registry returns them; an empty datum
    // is an empty name.
    QStringList names;
    // Set when a value's data was not text: "Invalid registry data type: "NAME"". The list stops
    // there and keeps the names before it.
    QString fault;
};

// A key that is missing or cannot be read holds no names and no fault.
RegistryPortNames readRegistryPortNames(HKEY root, const wchar_t* subKey);
