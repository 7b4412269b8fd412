// SPDX-License-Identifier: MIT
// Both windows, shown, against an in-process simulated controller that misbehaves in turn: it
// floods the line, sends stray bytes, splits its answers with gaps, falls silent, and hangs up to
// be announced again on a new pseudo-terminal. The monitor window's own timer polls every 100 ms.
//
// The run takes about two minutes. PSXPAD_SOAK_SECONDS sets its length in seconds, e.g.
//   PSXPAD_SOAK_SECONDS=3600 ctest --test-dir build-rel -R tst_soak --timeout 3900
// for an hour (ctest's own time-out has to grow with it).
#include "answer_text.h"
#include "modal_answerer.h"
#include "process_memory.h"
#include "sim_controller.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace
{

constexpr int kDefaultSeconds = 120;
constexpr int kFaultMs = 3000;
constexpr int kCleanMs = 1500;
constexpr qint64 kRssSlackKb = 2048;
constexpr int kPollsToRecover = 2;
constexpr int kExitLimitMs = 1000;

enum class Fault { Flood, Stray, Split, Silence, HangUp };
constexpr Fault kFaults[] = {Fault::Flood, Fault::Stray, Fault::Split, Fault::Silence,
                             Fault::HangUp};

const char* faultName(Fault f)
{
    switch (f) {
    case Fault::Flood:
        return "flood";
    case Fault::Stray:
        return "stray bytes";
    case Fault::Split:
        return "split answers";
    case Fault::Silence:
        return "silence";
    case Fault::HangUp:
        return "hang-up";
    }
    return "?";
}

int soakSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("PSXPAD_SOAK_SECONDS", &ok);
    return ok && s > 0 ? s : kDefaultSeconds;
}

// The cycle number varies each fault a little, so a long run does not repeat one byte pattern.
SimOptions faultOptions(Fault f, int cycle, const QByteArray& report)
{
    SimOptions o;
    o.report = report;
    switch (f) {
    case Fault::Flood:
        o.flood = true;
        break;
    case Fault::Stray:
        o.strayCount = 1 + cycle % 5;
        o.strayByte = char(0x31 + cycle);
        break;
    case Fault::Split:
        if (cycle % 2 == 0) {
            o.splitSizes = {3, 2};
            o.gapMs = 30;
        } else {
            o.splitSizes = {1, 1, 1, 1, 1, 1, 1};
            o.gapMs = 8;
        }
        break;
    case Fault::Silence:
        o.silent = true;
        break;
    case Fault::HangUp:
        o.hangupAfter = 4;
        o.reannounceMs = 300;
        break;
    }
    return o;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT
private slots:
    void survivesMisbehavingDevice();
    void cleanup();

private:
    void runCycle(int cycle);
    void runFault(Fault f, int cycle);
    void exitWhileFlooding();
    void sampleMemory(const char* after);

    QTemporaryDir m_folder;
    QString m_port;
    std::unique_ptr<SimController> m_sim;
    std::unique_ptr<Windows> m_windows;
    std::unique_ptr<ReportRecorder> m_reports;
    int m_polls = 0;
    int m_hangUps = 0;
    int m_sequence = 0;
    // Set while a hang-up phase waits for the device to come back, to end the fault right as the
    // new pair opens and before it sees a poll.
    bool m_endFaultOnReopen = false;
    SimOptions m_cleanOnReopen;
    qint64 m_baselineKb = -1;
    qint64 m_worstGrowthKb = 0;
    QString m_worstGrowthAt;
    QStringList m_lateRecoveries;
    QMap<QString, int> m_slowestRecovery;
};

void TestSoak::survivesMisbehavingDevice()
{
    QVERIFY(m_folder.isValid());
    m_port = m_folder.filePath(QStringLiteral("pad"));
    m_sim = std::make_unique<SimController>();
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
    QVERIFY(QFile::link(m_sim->devicePath(), m_port));
    connect(m_sim.get(), &SimController::pollReceived, this, [this] { ++m_polls; });
    connect(m_sim.get(), &SimController::hungUp, this, [this] {
        ++m_hangUps;
        // An unplugged adapter takes its name with it; a stale link to the old pty could
        // meanwhile lead to another program's pty that took the same number.
        QFile::remove(m_port);
    });
    connect(m_sim.get(), &SimController::reopened, this, [this](const QString& path) {
        // The link finds the new device under the old name at its next write.
        QFile::remove(m_port);
        QFile::link(path, m_port);
        if (m_endFaultOnReopen) {
            m_endFaultOnReopen = false;
            m_sim->setOptions(m_cleanOnReopen);
        }
    });

    m_windows = std::make_unique<Windows>();
    m_reports = std::make_unique<ReportRecorder>();
    QVERIFY(QTest::qWaitForWindowExposed(m_windows->form1.get()));
    m_windows->form2->SpinEdit1->setValue(100);
    QCOMPARE(m_windows->form2->Timer1->interval(), 100);
    m_windows->connectTo(m_port);
    QVERIFY(m_windows->form1->ComPort1.connected());
    QVERIFY(QTest::qWaitForWindowExposed(m_windows->form2.get()));
    QTRY_COMPARE_WITH_TIMEOUT(m_windows->form2->Edit1->text(), answerText(m_sim->report()), 2000);

    const int budgetMs = soakSeconds() * 1000;
    QElapsedTimer clock;
    clock.start();

    runCycle(0);
    if (QTest::currentTestFailed())
        return;
    const qint64 cycleMs = clock.elapsed();
    m_baselineKb = residentKb();
    QVERIFY(m_baselineKb > 0);

    int cycle = 1;
    do {
        runCycle(cycle++);
        if (QTest::currentTestFailed())
            return;
    } while (clock.elapsed() + cycleMs + 2 * kFaultMs < budgetMs);

    exitWhileFlooding();
    if (QTest::currentTestFailed())
        return;

    qInfo("%d cycles in %lld s, %d polls, %d hang-ups; RSS %lld kB after warm-up, worst growth "
          "%lld kB (after %s)",
          cycle, clock.elapsed() / 1000, m_polls, m_hangUps, m_baselineKb, m_worstGrowthKb,
          qPrintable(m_worstGrowthAt));
    for (auto it = m_slowestRecovery.cbegin(); it != m_slowestRecovery.cend(); ++it)
        qInfo("after %s the fresh answer was on screen at poll %d at the latest",
              qPrintable(it.key()), it.value());
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so here the resident set says nothing
    // about leaks; LeakSanitizer looks for those at exit, and the plain build holds the bound.
    qInfo("resident set not bounded under AddressSanitizer");
#else
    QVERIFY2(m_worstGrowthKb <= kRssSlackKb, qPrintable(QStringLiteral("RSS grew by %1 kB after %2")
                                                            .arg(m_worstGrowthKb)
                                                            .arg(m_worstGrowthAt)));
#endif
    QVERIFY2(m_lateRecoveries.isEmpty(), qPrintable(m_lateRecoveries.join(QLatin1String("; "))));
}

void TestSoak::cleanup()
{
    // The windows take the report hook down with them, before the recorder it points to goes.
    m_windows.reset();
    m_reports.reset();
    m_sim.reset();
}

void TestSoak::runCycle(int cycle)
{
    for (Fault f : kFaults) {
        runFault(f, cycle);
        if (QTest::currentTestFailed())
            return;
        sampleMemory(faultName(f));
    }
}

void TestSoak::runFault(Fault f, int cycle)
{
    const QString where = QStringLiteral("%1 in cycle %2").arg(faultName(f)).arg(cycle);
    m_sim->setOptions(faultOptions(f, cycle, numberedReport(++m_sequence)));
    QTest::qWait(kFaultMs);

    SimOptions clean;
    clean.report = numberedReport(++m_sequence);
    const QString expected = answerText(clean.report);
    int pollsAtEnd = m_polls;
    if (f == Fault::HangUp) {
        // A pair that already counted its polls still hangs up, so the fault ends with the next
        // pair; the polls that count are the ones the new device sees.
        m_cleanOnReopen = clean;
        m_endFaultOnReopen = true;
        QSignalSpy reopened(m_sim.get(), &SimController::reopened);
        QVERIFY2(reopened.wait(5000),
                 qPrintable(where + QLatin1String(": device never came back")));
        QVERIFY(!m_endFaultOnReopen);
        pollsAtEnd = m_polls;
    } else {
        m_sim->setOptions(clean);
    }

    int shownAtPoll = -1;
    auto watch =
        connect(m_windows->form2->Edit1, &QLineEdit::textChanged, this, [&](const QString& text) {
            if (shownAtPoll < 0 && text == expected)
                shownAtPoll = m_polls - pollsAtEnd;
        });
    QTest::qWait(kCleanMs);
    disconnect(watch);
    QVERIFY2(
        shownAtPoll >= 0,
        qPrintable(QStringLiteral("%1: the fresh answer %2 was not shown; the monitor shows %3")
                       .arg(where, expected, m_windows->form2->Edit1->text())));
    // Every answer of the clean period is the same report again.
    QCOMPARE(m_windows->form2->Edit1->text(), expected);
    QVERIFY(m_windows->form2->Timer1->isActive());
    m_slowestRecovery[QString::fromLatin1(faultName(f))] =
        qMax(m_slowestRecovery.value(QString::fromLatin1(faultName(f))), shownAtPoll);
    if (shownAtPoll > kPollsToRecover)
        m_lateRecoveries.append(
            QStringLiteral("%1: fresh answer shown only at poll %2").arg(where).arg(shownAtPoll));

    // Every loss of the device is reported exactly once, and nothing else is.
    const QString lossReport =
        ErrorReport::text(QStringLiteral("ReadFile function failed (win error code: %1)").arg(EIO));
    QCOMPARE(m_reports->texts, QStringList(m_hangUps, lossReport));
}

void TestSoak::exitWhileFlooding()
{
    SimOptions flood;
    flood.flood = true;
    m_sim->setOptions(flood);
    QTest::qWait(kFaultMs);
    QVERIFY(m_windows->form1->ComPort1.connected());

    QElapsedTimer sincePress;
    qint64 closedAfterMs = -1;
    QSignalSpy closed(m_windows->form1.get(), &TForm1::closed);
    connect(m_windows->form1.get(), &TForm1::closed, this,
            [&] { closedAfterMs = sincePress.elapsed(); });
    bool linkOpenAtBox = false;
    ModalAnswerer box([&](QMessageBox& b) {
        linkOpenAtBox = m_windows->form1->ComPort1.connected();
        ModalAnswerer::pressOk(b);
    });
    sincePress.start();
    m_windows->form2->Button1->click();

    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 2 * kExitLimitMs);
    QVERIFY(box.seen());
    QCOMPARE(box.text(), QStringLiteral("A program most kilep."));
    QVERIFY(linkOpenAtBox);
    QVERIFY(!m_windows->form1->ComPort1.connected());
    QVERIFY(!m_windows->form2->isVisible());
    QVERIFY2(
        closedAfterMs <= kExitLimitMs,
        qPrintable(
            QStringLiteral("the program closed %1 ms after the exit button").arg(closedAfterMs)));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->clientOpen(), 2000);
    QCOMPARE(m_reports->texts.size(), m_hangUps);
    qInfo("exit during a flood: closed %lld ms after the button", closedAfterMs);
}

void TestSoak::sampleMemory(const char* after)
{
    if (m_baselineKb < 0)
        return;
    const qint64 growth = residentKb() - m_baselineKb;
    if (growth > m_worstGrowthKb) {
        m_worstGrowthKb = growth;
        m_worstGrowthAt = QString::fromLatin1(after);
    }
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
