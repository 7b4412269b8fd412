// SPDX-License-Identifier: MIT
#include "vcd_lines.h"

#include <QRegularExpression>

int VcdLines::valueAt(const QString& line, qint64 at) const
{
    int value = 1;
    for (const Change& change : lines.value(line)) {
        if (change.at > at)
            break;
        value = change.value;
    }
    return value;
}

VcdLines readVcd(const QByteArray& text)
{
    VcdLines vcd;
    static const QRegularExpression timescale(QStringLiteral(R"(\$timescale\s+(\d+)\s*(us|ns)\s)"));
    static const QRegularExpression var(
        QStringLiteral(R"(\$var\s+wire\s+1\s+(\S+)\s+(\S+)\s+\$end)"));
    const QString all = QString::fromLatin1(text);
    const QRegularExpressionMatch scale = timescale.match(all);
    if (!scale.hasMatch()) {
        vcd.error = QStringLiteral("no $timescale in us or ns");
        return vcd;
    }
    vcd.unitNs = scale.captured(1).toLongLong() * (scale.captured(2) == u"us" ? 1000 : 1);
    QHash<QString, QString> names; // code -> name
    for (auto it = var.globalMatch(all); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        names.insert(m.captured(1), m.captured(2));
    }
    const qsizetype body = all.indexOf(QLatin1String("$enddefinitions"));
    if (body < 0 || names.isEmpty()) {
        vcd.error = QStringLiteral("no variables");
        return vcd;
    }
    qint64 now = 0;
    for (const QString& word :
         all.mid(body).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (word.startsWith(u'#')) {
            now = word.mid(1).toLongLong();
        } else if ((word.startsWith(u'0') || word.startsWith(u'1')) &&
                   names.contains(word.mid(1))) {
            vcd.lines[names.value(word.mid(1))].append({now, word.at(0) == u'1' ? 1 : 0});
        }
    }
    return vcd;
}
