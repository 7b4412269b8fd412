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

QByteArray lossLine(const QString& port, const LineLoss& loss)
{
    const PortErrorMeaning m = portErrorMeaning(loss.code);
    const QByteArray meaning = m.meaning.isEmpty() ? QByteArray() : ": " + m.meaning;
    return "psxpad-cli: " + port.toLocal8Bit() + " lost: " + loss.message().toLocal8Bit() +
           meaning + "; polling goes on and reopens it " + reopenCondition() + '\n';
}
