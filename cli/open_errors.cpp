// SPDX-License-Identifier: MIT
#include "open_errors.h"

#include "ecomport.h"
#include "open_error_table.h"

namespace
{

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
    for (const OpenErrorRow& row : openErrorRows()) {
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
