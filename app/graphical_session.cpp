#include "graphical_session.h"

#include <QtGlobal>

bool graphicalSessionAvailable(bool displayGiven)
{
    if (displayGiven)
        return true;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}
