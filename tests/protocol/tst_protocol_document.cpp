// SPDX-License-Identifier: MIT
#include "adapter_frame_reader.h"
#include "adapter_protocol.h"
#include "adapter_requests.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

// docs/protocol.md's table of the commands is what anyone writing an adapter or a host reads:
// these tests hold the firmware's headers and the host's tables to it, so that a change in one
// that the others do not follow fails here.

namespace
{

struct DocumentedCommand {
    std::uint8_t byte = 0;
    QString name;
    int arguments = 0;
    int payloadMin = 0;
    int payloadMax = 0;
    int limitMs = 0;
    int since = 0;
};

QString sourceFile(const char* path)
{
    return QStringLiteral(PSXPAD_SOURCE_DIR "/") + QLatin1String(path);
}

QString readText(const char* path)
{
    QFile file(sourceFile(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The rows of the table under the header that names these columns.
QList<DocumentedCommand> documentedCommands()
{
    const QString text = readText("docs/protocol.md");
    const QString header =
        QStringLiteral("| Byte | Name | Argument bytes | Payload bytes | Time limit | Since |");
    const qsizetype at = text.indexOf(header);
    if (at < 0)
        return {};
    static const QRegularExpression row(
        QStringLiteral("^\\| `0x([0-9A-F]{2})` `.` \\| ([a-z ]+) \\| (\\d+) \\| (\\d+)(?:–(\\d+))? "
                       "\\| (\\d+) ms \\| (\\d+) \\|$"));
    QList<DocumentedCommand> commands;
    const QStringList lines = text.mid(at).split('\n');
    for (qsizetype i = 2; i < lines.size() && lines.at(i).startsWith('|'); ++i) {
        const QRegularExpressionMatch m = row.match(lines.at(i));
        if (!m.hasMatch()) {
            qWarning("not a command row: %s", qPrintable(lines.at(i)));
            return {};
        }
        DocumentedCommand c;
        c.byte = static_cast<std::uint8_t>(m.captured(1).toInt(nullptr, 16));
        c.name = m.captured(2);
        c.arguments = m.captured(3).toInt();
        c.payloadMin = m.captured(4).toInt();
        c.payloadMax = m.captured(5).isEmpty() ? c.payloadMin : m.captured(5).toInt();
        c.limitMs = m.captured(6).toInt();
        c.since = m.captured(7).toInt();
        commands.append(c);
    }
    return commands;
}

// name -> value of every `#define NAME value` in a firmware file.
QHash<QString, int> firmwareDefines(const char* path)
{
    static const QRegularExpression define(
        QStringLiteral("^#define (\\w+) (0x[0-9a-fA-F]+|\\d+)\\b"),
        QRegularExpression::MultilineOption);
    QHash<QString, int> values;
    auto it = define.globalMatch(readText(path));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        values.insert(m.captured(1), m.captured(2).toInt(nullptr, 0));
    }
    return values;
}

// The firmware's name for a command byte: REQ_<name>.
QString firmwareName(const QHash<QString, int>& requests, std::uint8_t byte)
{
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        const QString& key = it.key();
        if (it.value() == byte && key.startsWith(QLatin1String("REQ_")) &&
            !key.endsWith(QLatin1String("_ARGUMENTS")) && !key.endsWith(QLatin1String("_MS")) &&
            key != QLatin1String("REQ_ARGUMENTS_MAX"))
            return key.mid(4);
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(DocumentedCommand)

class TestProtocolDocument : public QObject
{
    Q_OBJECT
private slots:
    void tableIsThere();
    void firmwareAgrees_data();
    void firmwareAgrees();
    void hostAgrees_data();
    void hostAgrees();
    void everyFirmwareCommandIsDocumented();
    void versionsAgree();
};

void TestProtocolDocument::tableIsThere()
{
    const QList<DocumentedCommand> commands = documentedCommands();
    QVERIFY2(commands.size() >= 9, "docs/protocol.md's table of the commands is not readable");
}

static void commandRows()
{
    QTest::addColumn<DocumentedCommand>("command");
    for (const DocumentedCommand& c : documentedCommands())
        QTest::newRow(qPrintable(c.name)) << c;
}

void TestProtocolDocument::firmwareAgrees_data()
{
    commandRows();
}

void TestProtocolDocument::firmwareAgrees()
{
    QFETCH(DocumentedCommand, command);
    const QHash<QString, int> requests = firmwareDefines("adapter/firmware/wire.h");
    const QHash<QString, int> answers = firmwareDefines("adapter/firmware/wire.h");
    const QString name = firmwareName(requests, command.byte);
    QVERIFY2(!name.isEmpty(), "the firmware has no request of this byte");
    QCOMPARE(requests.value("REQ_" + name + "_ARGUMENTS", -1), command.arguments);
    if (answers.contains("ANSWER_" + name + "_SIZE")) {
        QCOMPARE(command.payloadMin, command.payloadMax);
        QCOMPARE(answers.value("ANSWER_" + name + "_SIZE"), command.payloadMin);
    } else {
        QCOMPARE(answers.value("ANSWER_" + name + "_MIN", -1), command.payloadMin);
        QCOMPARE(answers.value("ANSWER_" + name + "_MAX", -1), command.payloadMax);
    }
}

void TestProtocolDocument::hostAgrees_data()
{
    commandRows();
}

void TestProtocolDocument::hostAgrees()
{
    QFETCH(DocumentedCommand, command);
    QCOMPARE(adapterArgumentCount(command.byte), command.arguments);
    QCOMPARE(adapterTimeLimitMs(command.byte), command.limitMs);
    QVERIFY(adapterPayloadLengthFits(command.byte, command.payloadMin));
    QVERIFY(adapterPayloadLengthFits(command.byte, command.payloadMax));
    QVERIFY(!adapterPayloadLengthFits(command.byte, command.payloadMin - 1));
    // A later version's signature may be longer; every other payload is bounded.
    if (command.byte != static_cast<std::uint8_t>(AdapterCommand::Hello))
        QVERIFY(!adapterPayloadLengthFits(command.byte, command.payloadMax + 1));
    if (command.byte == static_cast<std::uint8_t>(AdapterCommand::Sync))
        QCOMPARE(command.since, int(kTaggedProtocolVersion));
    QVERIFY(command.since <= kAdapterProtocolVersion);
}

void TestProtocolDocument::everyFirmwareCommandIsDocumented()
{
    const QHash<QString, int> requests = firmwareDefines("adapter/firmware/wire.h");
    QList<int> documented;
    for (const DocumentedCommand& c : documentedCommands())
        documented.append(c.byte);
    int commands = 0;
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        if (!requests.contains(it.key() + "_ARGUMENTS") || it.key() == QLatin1String("REQ_POLL"))
            continue;
        ++commands;
        QVERIFY2(documented.contains(it.value()), qPrintable(it.key()));
    }
    QCOMPARE(commands, documented.size());
}

void TestProtocolDocument::versionsAgree()
{
    static const QRegularExpression version(QStringLiteral("#define PROTOCOL_VERSION (\\d+)"));
    const QRegularExpressionMatch m = version.match(readText("adapter/firmware/wire.h"));
    QVERIFY(m.hasMatch());
    QCOMPARE(m.captured(1).toInt(), int(kAdapterProtocolVersion));
    int newest = 0;
    for (const DocumentedCommand& c : documentedCommands())
        newest = std::max(newest, c.since);
    QCOMPARE(newest, int(kAdapterProtocolVersion));
}

QTEST_APPLESS_MAIN(TestProtocolDocument)
#include "tst_protocol_document.moc"
