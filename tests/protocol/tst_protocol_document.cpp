// SPDX-License-Identifier: MIT
#include "adapter_commands.h"
#include "adapter_frame_reader.h"
#include "adapter_protocol.h"
#include "adapter_requests.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

// docs/protocol.md is what anyone writing an adapter or a host reads: these tests hold the
// firmware's wire.h and the host's table of the commands to it, and the table to the header, so
// that a change in one that the others do not follow fails here.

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

QHash<QString, int> wireDefines()
{
    return firmwareDefines("adapter/firmware/wire.h");
}

// The header's name for a command byte: REQ_<name>.
QString firmwareName(const QHash<QString, int>& wire, std::uint8_t byte)
{
    for (auto it = wire.begin(); it != wire.end(); ++it) {
        const QString& key = it.key();
        if (it.value() == byte && key.startsWith(QLatin1String("REQ_")) &&
            wire.contains(key + QLatin1String("_ARGUMENTS")))
            return key.mid(4);
    }
    return {};
}

// The header's command names, REQ_POLL left out: its answer is no frame.
QStringList firmwareCommands(const QHash<QString, int>& wire)
{
    QStringList names;
    for (auto it = wire.begin(); it != wire.end(); ++it)
        if (it.key().startsWith(QLatin1String("REQ_")) && wire.contains(it.key() + "_ARGUMENTS") &&
            it.key() != QLatin1String("REQ_POLL"))
            names.append(it.key().mid(4));
    return names;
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
    void hostTableIsTheHeaders_data();
    void hostTableIsTheHeaders();
    void documentedValues_data();
    void documentedValues();
    void capabilityBitsAgree();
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
    const QHash<QString, int> wire = wireDefines();
    const QString name = firmwareName(wire, command.byte);
    QVERIFY2(!name.isEmpty(), "wire.h has no request of this byte");
    QCOMPARE(wire.value("REQ_" + name + "_ARGUMENTS", -1), command.arguments);
    if (wire.contains("ANSWER_" + name + "_SIZE")) {
        QCOMPARE(command.payloadMin, command.payloadMax);
        QCOMPARE(wire.value("ANSWER_" + name + "_SIZE"), command.payloadMin);
    } else {
        QCOMPARE(wire.value("ANSWER_" + name + "_MIN", -1), command.payloadMin);
        QCOMPARE(wire.value("ANSWER_" + name + "_MAX", -1), command.payloadMax);
    }
    // A command with a limit of its own has ANSWER_<name>_LIMIT_MS; the others share one.
    QVERIFY(wire.contains("ANSWER_LIMIT_MS"));
    QCOMPARE(wire.value("ANSWER_" + name + "_LIMIT_MS", wire.value("ANSWER_LIMIT_MS")),
             command.limitMs);
    QVERIFY(command.since >= wire.value("PROTOCOL_VERSION_FIRST", -1));
    QVERIFY(command.since <= wire.value("PROTOCOL_VERSION", -1));
    QVERIFY(command.arguments <= wire.value("REQ_ARGUMENTS_MAX", -1));
}

void TestProtocolDocument::hostAgrees_data()
{
    commandRows();
}

void TestProtocolDocument::hostAgrees()
{
    QFETCH(DocumentedCommand, command);
    const AdapterCommandRow* row = adapterCommandRow(command.byte);
    QVERIFY2(row, "the host's table has no row for this byte");
    QCOMPARE(row->arguments, command.arguments);
    QCOMPARE(row->payloadMin, command.payloadMin);
    QCOMPARE(row->timeLimitMs, command.limitMs);
    QCOMPARE(int(row->sinceVersion), command.since);
    // What the host does with the row: the requests it writes, the frames it takes.
    QCOMPARE(adapterArgumentCount(command.byte), command.arguments);
    QCOMPARE(adapterTimeLimitMs(command.byte), command.limitMs);
    QVERIFY(adapterPayloadLengthFits(command.byte, command.payloadMin));
    QVERIFY(adapterPayloadLengthFits(command.byte, command.payloadMax));
    QVERIFY(!adapterPayloadLengthFits(command.byte, command.payloadMin - 1));
    // A later version's signature may be longer; every other payload is bounded.
    if (command.byte != static_cast<std::uint8_t>(AdapterCommand::Hello)) {
        QCOMPARE(row->payloadMax, command.payloadMax);
        QVERIFY(!adapterPayloadLengthFits(command.byte, command.payloadMax + 1));
    }
    if (command.arguments == 0)
        QCOMPARE(adapterRequest(row->command), QByteArray(1, char(command.byte)));
    else
        QVERIFY(adapterRequest(row->command).isEmpty());
}

void TestProtocolDocument::everyFirmwareCommandIsDocumented()
{
    const QHash<QString, int> wire = wireDefines();
    QList<int> documented;
    for (const DocumentedCommand& c : documentedCommands())
        documented.append(c.byte);
    const QStringList commands = firmwareCommands(wire);
    for (const QString& name : commands)
        QVERIFY2(documented.contains(wire.value("REQ_" + name)), qPrintable(name));
    QCOMPARE(commands.size(), documented.size());
}

void TestProtocolDocument::hostTableIsTheHeaders_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : firmwareCommands(wireDefines()))
        QTest::newRow(qPrintable(name)) << name;
}

// The host's table is built from wire.h's values, so the two can only part when a row takes a
// neighbour's constant or the header gains a command the table lacks.
void TestProtocolDocument::hostTableIsTheHeaders()
{
    QFETCH(QString, name);
    const QHash<QString, int> wire = wireDefines();
    const AdapterCommandRow* row = adapterCommandRow(std::uint8_t(wire.value("REQ_" + name)));
    QVERIFY2(row, "the host's table has no row for this command");
    QCOMPARE(row->arguments, wire.value("REQ_" + name + "_ARGUMENTS"));
    QCOMPARE(row->payloadMin,
             wire.value("ANSWER_" + name + "_SIZE", wire.value("ANSWER_" + name + "_MIN", -1)));
    if (row->command != AdapterCommand::Hello)
        QCOMPARE(row->payloadMax,
                 wire.value("ANSWER_" + name + "_SIZE", wire.value("ANSWER_" + name + "_MAX", -1)));
    QCOMPARE(row->timeLimitMs,
             wire.value("ANSWER_" + name + "_LIMIT_MS", wire.value("ANSWER_LIMIT_MS", -1)));
}

void TestProtocolDocument::documentedValues_data()
{
    // Where docs/protocol.md gives a value the wire carries: the pattern that finds it, which
    // of its captures, and how the header writes it (Bit: 1 << n; Seconds: in ms).
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("capture");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("define");
    const QString modes = QStringLiteral(
        "the mode the adapter applies: (\\d) digital, (\\d) analog, (\\d) analog with");
    const QString hello = QStringLiteral("\\| (\\d) \\| ");
    QTest::newRow("frame start") << "\\| 0 \\| `0x([0-9A-F]{2})` \\| frame start" << 1 << "Hex"
                                 << "ANSWER_FRAME_START";
    QTest::newRow("argument gap") << "must arrive within \\*\\*(\\d+) ms\\*\\*" << 1 << ""
                                  << "REQ_ARGUMENT_GAP_MS";
    QTest::newRow("watchdog") << "for \\*\\*(\\d+) s\\*\\* \\(the watchdog" << 1 << "Seconds"
                              << "REQ_WATCHDOG_MS";
    QTest::newRow("no ACK") << "\\| (\\d) \\| no ACK:" << 1 << "Bit"
                            << "PAD_NO_ACK";
    QTest::newRow("no pad") << "\\| (\\d) \\| no pad:" << 1 << "Bit"
                            << "PAD_NO_PAD";
    QTest::newRow("wrong 5A") << "\\| (\\d) \\| wrong `0x5A`:" << 1 << "Bit"
                              << "PAD_BAD_5A";
    QTest::newRow("62.5 kHz") << "(\\d) = 62\\.5 kHz" << 1 << ""
                              << "PAD_CLOCK_62K5";
    QTest::newRow("125 kHz") << "(\\d) = 125 kHz" << 1 << ""
                             << "PAD_CLOCK_125K";
    QTest::newRow("250 kHz") << "(\\d) = 250 kHz" << 1 << ""
                             << "PAD_CLOCK_250K";
    QTest::newRow("500 kHz") << "(\\d) = 500 kHz" << 1 << ""
                             << "PAD_CLOCK_500K";
    QTest::newRow("digital") << modes << 1 << ""
                             << "PAD_MODE_DIGITAL";
    QTest::newRow("analog") << modes << 2 << ""
                            << "PAD_MODE_ANALOGUE";
    QTest::newRow("locked") << modes << 3 << ""
                            << "PAD_MODE_ANALOGUE_LOCKED";
    QTest::newRow("hello version") << hello + "protocol version" << 1 << ""
                                   << "HELLO_AT_VERSION";
    QTest::newRow("hello capabilities") << hello + "capability bits" << 1 << ""
                                        << "HELLO_AT_CAPABILITIES";
    QTest::newRow("hello clocks") << hello + "the bus clocks this adapter can set" << 1 << ""
                                  << "HELLO_AT_CLOCKS";
    QTest::newRow("hello clock") << hello + "the bus clock now set" << 1 << ""
                                 << "HELLO_AT_CLOCK";
}

void TestProtocolDocument::documentedValues()
{
    QFETCH(QString, pattern);
    QFETCH(int, capture);
    QFETCH(QString, unit);
    QFETCH(QString, define);
    const QRegularExpressionMatch m =
        QRegularExpression(pattern).match(readText("docs/protocol.md"));
    QVERIFY2(m.hasMatch(), qPrintable("docs/protocol.md no longer says: " + pattern));
    int documented = m.captured(capture).toInt(nullptr, unit == QLatin1String("Hex") ? 16 : 10);
    if (unit == QLatin1String("Bit"))
        documented = 1 << documented;
    else if (unit == QLatin1String("Seconds"))
        documented *= 1000;
    const QHash<QString, int> wire = wireDefines();
    QVERIFY2(wire.contains(define), qPrintable(define));
    QCOMPARE(wire.value(define), documented);
}

void TestProtocolDocument::capabilityBitsAgree()
{
    static const QRegularExpression line(QStringLiteral("capability bits: ([^|]+) \\|"));
    const QRegularExpressionMatch m = line.match(readText("docs/protocol.md"));
    QVERIFY(m.hasMatch());
    const QHash<QString, int> wire = wireDefines();
    int all = 0;
    const QStringList bits = m.captured(1).split(QStringLiteral(", "));
    QCOMPARE(bits.size(), 8);
    for (const QString& bit : bits) {
        const qsizetype space = bit.indexOf(' ');
        const int n = bit.left(space).toInt();
        const QString define = "CAN_" + bit.mid(space + 1).toUpper().replace(' ', '_');
        QVERIFY2(wire.contains(define), qPrintable(define));
        QCOMPARE(wire.value(define), 1 << n);
        all |= 1 << n;
    }
    // What the firmware's hello says it can do: every documented bit.
    QCOMPARE(int(CAPABILITIES), all);
    QCOMPARE(int(kCanFullPoll | kCanPadInfo | kCanMode | kCanMotors | kCanBusClock | kCanCounters |
                 kCanCapture | kCanSlots),
             all);
}

void TestProtocolDocument::versionsAgree()
{
    const QHash<QString, int> wire = wireDefines();
    QCOMPARE(wire.value("PROTOCOL_VERSION", -1), int(kAdapterProtocolVersion));
    int newest = 0;
    for (const DocumentedCommand& c : documentedCommands())
        newest = std::max(newest, c.since);
    QCOMPARE(newest, int(kAdapterProtocolVersion));
    static const QRegularExpression version(
        QStringLiteral("\\| 6 \\| protocol version: (\\d+) \\((\\d+) for an adapter"));
    const QRegularExpressionMatch m = version.match(readText("docs/protocol.md"));
    QVERIFY(m.hasMatch());
    QCOMPARE(m.captured(1).toInt(), wire.value("PROTOCOL_VERSION", -1));
    QCOMPARE(m.captured(2).toInt(), wire.value("PROTOCOL_VERSION_FIRST", -1));
    static const QRegularExpression name(QStringLiteral("the name, ASCII `(\\w+)`"));
    const QRegularExpressionMatch n = name.match(readText("docs/protocol.md"));
    QVERIFY(n.hasMatch());
    QCOMPARE(n.captured(1), QString::fromLatin1(kAdapterName));
    QCOMPARE(n.captured(1).size(), wire.value("HELLO_NAME_SIZE", -1));
}

QTEST_APPLESS_MAIN(TestProtocolDocument)
#include "tst_protocol_document.moc"
