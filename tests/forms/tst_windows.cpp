// SPDX-License-Identifier: MIT
#include "answer_text.h"
#include "modal_answerer.h"
#include "pty_drain.h"
#include "pty_pair.h"
#include "sim_controller.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <ecomport.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace
{

bool masterHasData(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Counts paints of a widget and notes, at each, whether a poll byte had already gone out.
class PaintProbe : public QObject
{
public:
    PaintProbe(QWidget* w, int masterFd) : m_fd(masterFd) { w->installEventFilter(this); }
    int paints = 0;
    bool byteBeforePaint = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            byteBeforePaint = byteBeforePaint || masterHasData(m_fd);
        }
        return false;
    }

private:
    int m_fd;
};

const QByteArray kPressed = QByteArray("\x73\x5a\xfe\x7f\x00\x09\x0a\xff", 8);

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT
private slots:
    void placeholderIsRefused();
    void failedOpenLeavesTheWindowUsable_data();
    void failedOpenLeavesTheWindowUsable();
    void connectHandsOverAndPollsOneIntervalLater();
    void bytesDuringTheWaitAreHandledAfterConnecting();
    void tickWritesThePollThenPaintsTheIndicator();
    void tickWhoseWriteFailsStillPaintsTheIndicator();
    void bytesWaitingAtThePollAreNoPartOfItsAnswer();
    void intervalChanges_data();
    void intervalChanges();
    void typedIntervalFollowsEachKeystroke();
    void typedIntervalIsKeptInRange_data();
    void typedIntervalIsKeptInRange();
    void steppedIntervalFollows();
    void exitRunsInOrder();
    void closeRequestOnMonitorRunsExit();
    void onlyOneErrorReportAtATime();
    void lossDuringAnotherReport_data();
    void lossDuringAnotherReport();
    void lossDuringExitIsNotReported();
    void reportAnswerEndsOrContinues_data();
    void reportAnswerEndsOrContinues();
    void deviceLossIsReportedOnceAndPollingResumes();
};

void TestWindows::placeholderIsRefused()
{
    Windows w;
    ModalAnswerer box(ModalAnswerer::pressOk);
    w.form1->Button1->click();
    QVERIFY(box.seen());
    QCOMPARE(box.text(), QStringLiteral("Valasszon egy portot a legordulo menubol!"));
    QCOMPARE(box.title(), QStringLiteral("Hiba!"));
    QCOMPARE(box.icon(), QMessageBox::Critical);
    QCOMPARE(box.buttons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(w.form1->Panel1->text(),
             QStringLiteral("A Kapcsolat létrehozásához nyomja meg a kapcsolat gombot"));
    QVERIFY(!w.form1->ComPort1.connected());
    QVERIFY(!w.form2->isVisible());
    QVERIFY(w.form1->isEnabled());
}

void TestWindows::failedOpenLeavesTheWindowUsable_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("code");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/psxpad") << ENOENT;
    QTest::newRow("empty text") << QString() << ENOENT;
    QTest::newRow("regular file") << QCoreApplication::applicationFilePath() << ENOTTY;
    QTest::newRow("directory") << QStringLiteral("/") << EISDIR;
}

void TestWindows::failedOpenLeavesTheWindowUsable()
{
    QFETCH(QString, port);
    QFETCH(int, code);
    Windows w;
    ReportRecorder reports;
    w.connectTo(port);
    const QString message =
        QStringLiteral("Unable to open com port (win error code: %1)").arg(code);
    QCOMPARE(reports.texts, QStringList{ErrorReport::text(message)});
    const QString problem = notReadyForAnotherPort(w);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The user may go on and pick a working port.
    SimController sim;
    QVERIFY(sim.start());
    CONNECT_OR_FAIL(w, sim.devicePath());
    QVERIFY(w.form1->ComPort1.connected());
    QVERIFY(w.form2->isVisible());
}

void TestWindows::connectHandsOverAndPollsOneIntervalLater()
{
    SimController sim;
    QVERIFY(sim.start());
    QSignalSpy polls(&sim, &SimController::pollReceived);
    Windows w;
    QElapsedTimer clock;
    clock.start();
    CONNECT_OR_FAIL(w, sim.devicePath());
    // The connect procedure waits 200 ms for the adapter before handing over.
    QVERIFY(clock.elapsed() >= 200);
    clock.restart();
    QVERIFY(w.form2->isVisible());
    QVERIFY(!w.form1->isEnabled());
    QVERIFY(w.form1->windowState() & Qt::WindowMinimized);
    QVERIFY(w.form2->Timer1->isActive());
    QCOMPARE(w.form1->ComPort1.port(), sim.devicePath());

    QVERIFY(polls.wait(2000));
    QVERIFY2(clock.elapsed() >= 150, "the first poll goes out one interval after connecting");
    QCOMPARE(w.form1->Receive.status, QStringLiteral("psxping"));
    QTRY_COMPARE_WITH_TIMEOUT(w.form2->Edit1->text(), answerText(sim.report()), 2000);
    QCOMPARE(w.form2->Shape16->brushColor(), clNone);
}

void TestWindows::bytesDuringTheWaitAreHandledAfterConnecting()
{
    PtyPair device;
    QVERIFY(device.open());
    Windows w;
    // The adapter talks while the connect procedure still waits for it.
    std::thread adapter([fd = device.masterFd()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        const QByteArray early = byteList({1, 2, 3});
        [[maybe_unused]] const ssize_t n = ::write(fd, early.constData(), size_t(early.size()));
    });
    const QString why = w.connectOrSayWhy(device.devicePath());
    adapter.join();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(w.form2->isVisible());
    QVERIFY2(w.form1->Receive.s1.isEmpty(), "no notification runs inside the connect procedure");
    QTRY_COMPARE_WITH_TIMEOUT(w.form1->Receive.s1, byteList({1, 2, 3}), 2000);
    // Nothing is decoded before the first poll.
    QCOMPARE(w.form2->Edit1->text(), QString());
}

// The indicator is drawn after the poll's write, in the same handler: the repaint no longer
// delays the poll, and the indicator is still red for every poll.
void TestWindows::tickWritesThePollThenPaintsTheIndicator()
{
    PtyPair device;
    QVERIFY(device.open());
    Windows w;
    CONNECT_OR_FAIL(w, device.devicePath());
    w.form2->Timer1->stop();
    // The discovery hello of the connect, which no adapter here answers, is no poll.
    QCOMPARE(drainMaster(device.masterFd()), QByteArray("?"));
    QVERIFY(QTest::qWaitForWindowExposed(w.form2.get()));
    PaintProbe probe(w.form2->Shape16, device.masterFd());

    w.form2->Timer1Timer();
    QCOMPARE(w.form2->Shape16->brushColor(), clRed);
    QCOMPARE(probe.paints, 1);
    QVERIFY2(probe.byteBeforePaint, "the poll is on the line before the indicator is drawn");
    char got[4] = {};
    QCOMPARE(::read(device.masterFd(), got, sizeof got), ssize_t(1));
    QCOMPARE(got[0], '1');
    // No answer: the indicator stays red.
    QTest::qWait(50);
    QCOMPARE(w.form2->Shape16->brushColor(), clRed);
}

void TestWindows::tickWhoseWriteFailsStillPaintsTheIndicator()
{
    PtyPair device;
    QVERIFY(device.open());
    Windows w;
    CONNECT_OR_FAIL(w, device.devicePath());
    w.form2->Timer1->stop();
    QVERIFY(QTest::qWaitForWindowExposed(w.form2.get()));
    w.form2->display().answerDone();
    w.form1->ComPort1.close();
    PaintProbe probe(w.form2->Shape16, device.masterFd());

    QVERIFY_THROWS_EXCEPTION(EComPort, w.form2->Timer1Timer());
    QCOMPARE(w.form2->Shape16->brushColor(), clRed);
    QCOMPARE(probe.paints, 1);
}

// The tick and the line's notification can become ready in one wake-up of the event loop, and the
// tick may be handled first: a byte that reached the line before the poll went out must not count
// as the first byte of its answer.
void TestWindows::bytesWaitingAtThePollAreNoPartOfItsAnswer()
{
    PtyPair device;
    QVERIFY(device.open());
    Windows w;
    CONNECT_OR_FAIL(w, device.devicePath());
    w.form2->Timer1->stop();
    QCOMPARE(drainMaster(device.masterFd()), QByteArray("?"));

    const char stray = char(0xee);
    QCOMPARE(::write(device.masterFd(), &stray, 1), ssize_t(1));
    // Waited for outside the event loop, so that the link has not read it yet.
    pollfd arrived{device.deviceFd(), POLLIN, 0};
    QCOMPARE(::poll(&arrived, 1, 2000), 1);
    w.form2->Timer1Timer();
    QTRY_VERIFY_WITH_TIMEOUT(masterHasData(device.masterFd()), 2000);
    char poll = 0;
    QCOMPARE(::read(device.masterFd(), &poll, 1), ssize_t(1));
    QCOMPARE(poll, '1');

    for (char byte : kPressed) {
        QCOMPARE(::write(device.masterFd(), &byte, 1), ssize_t(1));
        QTest::qWait(2);
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.form2->Edit1->text(), answerText(kPressed), 2000);
}

// Each row: what the spin edit's text becomes, the interval that follows, and whether the running
// timer starts its count again.
void TestWindows::intervalChanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("restarted");
    QTest::newRow("new value") << "300" << 300 << true;
    QTest::newRow("same value") << "200" << 200 << false;
    QTest::newRow("not a number") << "2x0" << 200 << false;
    QTest::newRow("empty") << "" << 200 << false;
    QTest::newRow("below the minimum") << "50" << 100 << true;
    QTest::newRow("above the maximum") << "900" << 500 << true;
    QTest::newRow("spaces around") << " 150 " << 150 << true;
}

void TestWindows::intervalChanges()
{
    QFETCH(QString, text);
    QFETCH(int, interval);
    QFETCH(bool, restarted);
    SimController sim;
    QVERIFY(sim.start());
    Windows w;
    CONNECT_OR_FAIL(w, sim.devicePath());
    QTest::qWait(120);
    const int before = w.form2->Timer1->remainingTime();
    w.form2->SpinEdit1Change(text);
    QCOMPARE(w.form2->Timer1->interval(), interval);
    QVERIFY(w.form2->Timer1->isActive());
    const int after = w.form2->Timer1->remainingTime();
    if (restarted)
        QVERIFY2(after > interval - 40, qPrintable(QString::number(after)));
    else
        QVERIFY2(after <= before, qPrintable(QStringLiteral("%1 > %2").arg(after).arg(before)));
}

void TestWindows::typedIntervalFollowsEachKeystroke()
{
    SimController sim;
    QVERIFY(sim.start());
    QSignalSpy polls(&sim, &SimController::pollReceived);
    Windows w;
    CONNECT_OR_FAIL(w, sim.devicePath());
    w.form2->SpinEdit1->selectAll();
    QTest::keyClicks(w.form2->SpinEdit1, QStringLiteral("450"));
    QCOMPARE(w.form2->SpinEdit1->value(), 450);
    QCOMPARE(w.form2->Timer1->interval(), 450);
    // Polling goes on at the new rate.
    polls.clear();
    QVERIFY(polls.wait(1500));
    QVERIFY(polls.wait(1500));
    const qint64 gapUs = polls.at(1).at(0).toLongLong() - polls.at(0).at(0).toLongLong();
    QVERIFY2(gapUs > 400'000 && gapUs < 600'000, qPrintable(QString::number(gapUs)));
}

// The text is read at every keystroke and kept between 100 and 500; the box shows the kept value
// once it loses the focus.
void TestWindows::typedIntervalIsKeptInRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("intervals"); // after each keystroke
    QTest::addColumn<int>("kept");
    QTest::newRow("below the minimum") << "50" << QList<int>{100, 100} << 100;
    QTest::newRow("above the maximum") << "600" << QList<int>{100, 100, 500} << 500;
    QTest::newRow("far above") << "99999" << QList<int>{100, 100, 500, 500, 500} << 500;
    QTest::newRow("in range") << "450" << QList<int>{100, 100, 450} << 450;
}

void TestWindows::typedIntervalIsKeptInRange()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, intervals);
    QFETCH(int, kept);
    Windows w;
    w.form2->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form2.get()));
    w.form2->SpinEdit1->setFocus();
    w.form2->SpinEdit1->selectAll();
    QList<int> seen;
    for (QChar c : typed) {
        QTest::keyClick(w.form2->SpinEdit1, c.toLatin1());
        seen << w.form2->Timer1->interval();
    }
    QCOMPARE(w.form2->SpinEdit1->text(), typed);
    QCOMPARE(seen, intervals);

    w.form2->Edit2->setFocus();
    QTRY_VERIFY(!w.form2->SpinEdit1->hasFocus());
    QCOMPARE(w.form2->SpinEdit1->text(), QString::number(kept));
    QCOMPARE(w.form2->SpinEdit1->value(), kept);
    QCOMPARE(w.form2->Timer1->interval(), kept);
}

// Arrow steps and a value set change the interval as typing does.
void TestWindows::steppedIntervalFollows()
{
    Windows w;
    w.form2->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form2.get()));
    w.form2->SpinEdit1->setFocus();
    QTest::keyClick(w.form2->SpinEdit1, Qt::Key_Up);
    QCOMPARE(w.form2->Timer1->interval(), 201);
    QTest::keyClick(w.form2->SpinEdit1, Qt::Key_Down);
    QTest::keyClick(w.form2->SpinEdit1, Qt::Key_Down);
    QCOMPARE(w.form2->Timer1->interval(), 199);
    w.form2->SpinEdit1->setValue(100);
    QCOMPARE(w.form2->Timer1->interval(), 100);
    QTest::keyClick(w.form2->SpinEdit1, Qt::Key_Down);
    QCOMPARE(w.form2->Timer1->interval(), 100);
}

void TestWindows::exitRunsInOrder()
{
    SimController sim;
    QVERIFY(sim.start());
    Windows w;
    QSignalSpy closed(w.form1.get(), &TForm1::closed);
    CONNECT_OR_FAIL(w, sim.devicePath());
    QTRY_COMPARE_WITH_TIMEOUT(w.form2->Edit1->text(), answerText(sim.report()), 2000);

    bool timerStoppedBeforeBox = false;
    QString statusDuringBox;
    bool decodedDuringBox = false;
    ModalAnswerer box([&](QMessageBox& b) {
        timerStoppedBeforeBox = !w.form2->Timer1->isActive();
        // The answer to a poll sent just before the stop arrives while the box is up.
        sim.setReport(kPressed);
        w.form1->Receive.sendPoll(w.form1->ComPort1);
        QElapsedTimer t;
        t.start();
        while (w.form2->Edit1->text() != answerText(kPressed) && t.elapsed() < 2000)
            QTest::qWait(5);
        decodedDuringBox = w.form2->Edit1->text() == answerText(kPressed);
        statusDuringBox = w.form1->Receive.status;
        b.button(QMessageBox::Ok)->click();
    });
    w.form2->Button1->click();

    QVERIFY(box.seen());
    QCOMPARE(box.text(), QStringLiteral("A program most kilep."));
    QCOMPARE(box.title(), QStringLiteral("Information"));
    QCOMPARE(box.icon(), QMessageBox::Information);
    QCOMPARE(box.buttons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(timerStoppedBeforeBox);
    QVERIFY(decodedDuringBox);
    QCOMPARE(statusDuringBox, QStringLiteral("psxping"));
    QVERIFY(w.form1->Receive.status.isEmpty());
    QVERIFY(!w.form1->ComPort1.connected());
    QVERIFY(!w.form2->isVisible());
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!sim.clientOpen(), 2000);
}

void TestWindows::closeRequestOnMonitorRunsExit()
{
    SimController sim;
    QVERIFY(sim.start());
    Windows w;
    QSignalSpy closed(w.form1.get(), &TForm1::closed);
    CONNECT_OR_FAIL(w, sim.devicePath());
    ModalAnswerer box(ModalAnswerer::pressOk);
    QVERIFY(!w.form2->close()); // the close is taken over by the exit procedure
    QTRY_VERIFY_WITH_TIMEOUT(box.seen(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 2000);
    QCOMPARE(box.text(), QStringLiteral("A program most kilep."));
    QVERIFY(!w.form2->Timer1->isActive());
    QVERIFY(!w.form1->ComPort1.connected());
    QVERIFY(!w.form2->isVisible());
    QCOMPARE(closed.count(), 1);
}

void TestWindows::onlyOneErrorReportAtATime()
{
    Windows w;
    int shown = 0;
    int open = 0;
    ErrorReport::setBoxHook([&](QMessageBox& box) {
        ++shown;
        QTimer::singleShot(0, &box, [&box, &open] {
            // Another failure while the first report is up is not stacked on top of it. Only the
            // first box raises one, so that reports stacked by mistake end here, and the test
            // says so, instead of nesting boxes until the stack runs out.
            if (++open == 1)
                ErrorReport::show(QStringLiteral("WriteFile function failed (win error code: 5)"));
            --open;
            box.button(QMessageBox::Ok)->click();
        });
    });
    ErrorReport::show(QStringLiteral("WriteFile function failed (win error code: 5)"));
    QVERIFY2(shown == 1, "a second report opened on top of the first");
    QVERIFY(!ErrorReport::isOpen());
    // Once it is closed, the next error is reported again.
    ErrorReport::show(QStringLiteral("WriteFile function failed (win error code: 5)"));
    QCOMPARE(shown, 2);
}

// A loss seen while another report is open is reported once that report closes, if the device
// is still gone then.
namespace
{

// Gives the simulator's device the name `port`. An unplugged adapter takes its name with it, and
// brings it back when plugged in again.
bool nameFollowsAdapter(SimController& sim, const QString& port, QObject* context)
{
    if (!QFile::link(sim.devicePath(), port))
        return false;
    QObject::connect(&sim, &SimController::hungUp, context, [port] { QFile::remove(port); });
    QObject::connect(&sim, &SimController::reopened, context, [port](const QString& path) {
        QFile::remove(port);
        QFile::link(path, port);
    });
    return true;
}

} // namespace

void TestWindows::lossDuringAnotherReport_data()
{
    QTest::addColumn<bool>("comesBack");
    QTest::addColumn<int>("reports");
    QTest::newRow("still lost") << false << 2;
    QTest::newRow("back before the report closes") << true << 1;
}

void TestWindows::lossDuringAnotherReport()
{
    QFETCH(bool, comesBack);
    QFETCH(int, reports);
    QTemporaryDir folder;
    const QString port = folder.filePath(QStringLiteral("pad"));
    SimOptions options;
    options.hangupAfter = 3;
    options.reannounceMs = comesBack ? 300 : -1;
    SimController sim(options);
    QVERIFY(sim.start());
    QVERIFY(nameFollowsAdapter(sim, port, this));
    Windows w;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, port);

    QStringList texts;
    bool lostWhileOpen = false;
    ErrorReport::setBoxHook([&](QMessageBox& box) {
        texts.append(box.text());
        if (texts.size() > 1) {
            QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
            return;
        }
        // The first report stays up while the device goes away, and comes back or not.
        auto* wait = new QTimer(&box);
        auto* clock = new QElapsedTimer;
        clock->start();
        connect(wait, &QTimer::timeout, &box, [&, wait, clock] {
            lostWhileOpen = lostWhileOpen || w.form1->ComPort1.lost();
            const bool settled = comesBack ? lostWhileOpen && w.form1->ComPort1.connected()
                                           : lostWhileOpen && clock->elapsed() > 1000;
            if (settled || clock->elapsed() > 4000) {
                wait->stop();
                delete clock;
                box.button(QMessageBox::Ok)->click();
            }
        });
        wait->start(10);
    });
    const QString planted = QStringLiteral("a report that was up before the device went away");
    ErrorReport::show(planted);

    QVERIFY2(lostWhileOpen, "the device was not lost while the first report was open");
    QTest::qWait(100);
    const QString lost =
        ErrorReport::text(QStringLiteral("ReadFile function failed (win error code: %1)").arg(EIO));
    QStringList expected{ErrorReport::text(planted)};
    if (reports > 1)
        expected << lost;
    QCOMPARE(texts, expected);
    QCOMPARE(w.form1->ComPort1.lost(), !comesBack);
}

// Once the exit procedure has begun, a lost device is of no concern any more.
void TestWindows::lossDuringExitIsNotReported()
{
    SimController sim;
    QVERIFY(sim.start());
    Windows w;
    QSignalSpy closed(w.form1.get(), &TForm1::closed);
    CONNECT_OR_FAIL(w, sim.devicePath());
    bool lostDuringBox = false;
    ModalAnswerer box([&](QMessageBox& b) {
        sim.stop();
        QElapsedTimer t;
        t.start();
        while (!w.form1->ComPort1.lost() && t.elapsed() < 2000)
            QTest::qWait(5);
        lostDuringBox = w.form1->ComPort1.lost();
        // Time for the loss to reach the window.
        QTest::qWait(100);
        ModalAnswerer::pressOk(b);
    });
    w.form2->Button1->click();
    QVERIFY(box.seen());
    QVERIFY2(box.nesting().isEmpty(), qPrintable(box.nesting()));
    QVERIFY2(lostDuringBox, "the device was not lost while the exit box was open");
    QCOMPARE(w.unexpectedReports, QStringList());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.form1->ComPort1.connected());
}

void TestWindows::reportAnswerEndsOrContinues_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("OK returns to the loop") << "ok" << 7;
    QTest::newRow("Cancel kills") << "cancel" << 1;
    QTest::newRow("Escape kills") << "escape" << 1;
    QTest::newRow("closing the box kills") << "close" << 1;
}

void TestWindows::reportAnswerEndsOrContinues()
{
    QFETCH(QString, answer);
    QFETCH(int, exitCode);
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--report-child"), answer});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);
}

void TestWindows::deviceLossIsReportedOnceAndPollingResumes()
{
    QTemporaryDir folder;
    const QString port = folder.filePath(QStringLiteral("pad"));
    SimOptions options;
    options.hangupAfter = 3;
    options.reannounceMs = 400;
    SimController sim(options);
    QVERIFY(sim.start());
    QVERIFY(nameFollowsAdapter(sim, port, this));
    QSignalSpy reopened(&sim, &SimController::reopened);
    Windows w;
    ReportRecorder reports;
    w.form2->SpinEdit1Change(QStringLiteral("100"));
    CONNECT_OR_FAIL(w, port);
    QVERIFY(reopened.wait(3000));
    QCOMPARE(reports.texts,
             QStringList{ErrorReport::text(
                 QStringLiteral("ReadFile function failed (win error code: %1)").arg(EIO))});
    QSignalSpy polls(&sim, &SimController::pollReceived);
    QVERIFY(polls.wait(2000));
    sim.setReport(kPressed);
    QTRY_COMPARE_WITH_TIMEOUT(w.form2->Edit1->text(), answerText(kPressed), 2000);
    QVERIFY(w.form2->Timer1->isActive());
    QCOMPARE(reports.texts.size(), 1);
}

// The child half of reportAnswerEndsOrContinues: raise one error and answer its report.
static int reportChild(const QString& answer)
{
    Windows w;
    ErrorReport::setBoxHook([answer](QMessageBox& box) {
        QTimer::singleShot(0, &box, [&box, answer] {
            if (answer == QLatin1String("ok"))
                box.button(QMessageBox::Ok)->click();
            else if (answer == QLatin1String("cancel"))
                box.button(QMessageBox::Cancel)->click();
            else if (answer == QLatin1String("escape"))
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                box.close();
        });
    });
    QTimer::singleShot(0, [] { guarded([] { throw EComPort(ComPortReason::Write, EIO); }); });
    // Only reached when the report let the program go on.
    QTimer::singleShot(100, [] { QCoreApplication::exit(7); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--report-child")
        return reportChild(QString::fromLocal8Bit(argv[2]));
    TestWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows.moc"
