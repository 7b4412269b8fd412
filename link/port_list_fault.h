// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// For the port list's sources: hands a fault to whoever setPortListFaultReport() named.
void reportPortListFault(const QString& message);
