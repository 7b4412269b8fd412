// SPDX-License-Identifier: MIT
#include "port_list.h"

#include "natural_order.h"
#include "port_list_fault.h"
#include "serial_comm_registry.h"

QStringList availablePortNames()
{
    RegistryPortNames ports = readRegistryPortNames(HKEY_LOCAL_MACHINE, kSerialCommKey);
    // The registry lists ports in the order their drivers started, not by number.
    sortNaturally(ports.names);
    if (!ports.fault.isEmpty())
        reportPortListFault(ports.fault);
    return ports.names;
}
