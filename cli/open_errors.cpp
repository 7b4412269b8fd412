// SPDX-License-Identifier: MIT
#include "open_errors.h"

#include "ecomport.h"

#include <array>

namespace
{

struct Row {
    int code;
    const char* meaning;
    const char* remedy;
};

// The README's table of error numbers: its meanings word for word (without the README's code
// marks), the remedies worded for a terminal.
constexpr std::array<Row, 9> kRows{{
    {2, "no such port", "check the name (ls /dev/ttyUSB* /dev/ttyACM*); plug the adapter in"},
    {5, "the device went away (unplugged)", "plug it back in"},
    {6, "no such device: the name is there, the hardware behind it is not",
     "replug the adapter, or pick another port"},
    {13, "permission denied",
     "join the dialout group (sudo usermod -aG dialout \"$USER\") and log in again"},
    {16, "busy: another program holds the port",
     "fuser -v PORT names it; close it, or stop ModemManager probing a new /dev/ttyACM0"},
    {21, "the name is a folder", "name the device, not its folder"},
    {22,
     "not a serial device (a file, /dev/null, /dev/ptmx or another pseudo-terminal's "
     "controller side)",
     "pick a serial port"},
    {25,
     "not a serial device (a file, /dev/null, /dev/ptmx or another pseudo-terminal's "
     "controller side)",
     "pick a serial port"},
    {36, "name too long", "give a shorter path"},
}};

QByteArray explained(const QString& port, int code)
{
    const PortErrorMeaning m = portErrorMeaning(code);
    if (m.meaning.isEmpty())
        return {};
    return ": " + m.meaning + "; " + QByteArray(m.remedy).replace("PORT", port.toLocal8Bit());
}

// The link reports a loss as its message alone; the number is at its end, in the form EComPort
// gives every message.
int codeInMessage(const QString& message)
{
    static const QString kMark = QStringLiteral("(win error code: ");
    const qsizetype at = message.lastIndexOf(kMark);
    if (at < 0 || !message.endsWith(u')'))
        return 0;
    const qsizetype from = at + kMark.size();
    return message.mid(from, message.size() - 1 - from).toInt();
}

} // namespace

PortErrorMeaning portErrorMeaning(int code)
{
    for (const Row& row : kRows) {
        if (row.code == code)
            return {row.meaning, row.remedy};
    }
    return {};
}

QByteArray openErrorLine(const QString& port, const EComPort& error)
{
    return "psxpad-cli: cannot open " + port.toLocal8Bit() + ": " + error.what() +
           explained(port, error.code()) + '\n';
}

QByteArray lossLine(const QString& port, const QString& message)
{
    const PortErrorMeaning m = portErrorMeaning(codeInMessage(message));
    const QByteArray meaning = m.meaning.isEmpty() ? QByteArray() : ": " + m.meaning;
    return "psxpad-cli: " + port.toLocal8Bit() + " lost: " + message.toLocal8Bit() + meaning +
           "; polling goes on and reopens it once its name is made anew\n";
}
