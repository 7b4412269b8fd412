// SPDX-License-Identifier: MIT
#include "exit_under_flood.h"

#include "bench_clock.h"
#include "bench_device.h"
#include "bench_rig.h"
#include "child_process.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace
{
// Times an exit during a flood with two threads: the caller's runs the Qt event loop, the other
// measures the flood and clicks. BoxWatcher, called on the GUI thread, passes the box's time and
// its OK button's place to the clicking thread through Handover. The closed signal or a timeout
// ends the loop. The thread is joined before its results are read.
constexpr auto kUserWait = std::chrono::seconds(10);

// Where a click has to land: a window of the X server and a point inside it.
struct ClickTarget {
    std::string window;
    std::string x;
    std::string y;
};

// For the GUI thread only, as it reads widget geometry. The point is relative to the window: a 75
// x 25 button placed at (10, 20) in it has its centre at (37, 12) and gives (47, 32).
ClickTarget targetOf(QWidget* window, QWidget* button)
{
    const QPoint at = button->mapTo(window, button->rect().center());
    return {std::to_string(window->winId()), std::to_string(at.x()), std::to_string(at.y())};
}

bool clickThroughServer(const ClickTarget& t)
{
    const char* argv[] = {"xdotool",   "mousemove", "--window", t.window.c_str(), t.x.c_str(),
                          t.y.c_str(), "click",     "1",        nullptr};
    return runProgram(argv) == 0;
}

// What the GUI thread tells the user's thread, and back.
struct Handover {
    // Guards boxShown, boxShownUs and okButton while both threads run; after the join they are
    // read without it.
    std::mutex mutex;
    std::condition_variable changed;
    bool boxShown = false;
    qint64 boxShownUs = 0;
    ClickTarget okButton;
};

class BoxWatcher : public QObject
{
public:
    explicit BoxWatcher(Handover& handover) : m_handover(handover) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, so events of all its GUI thread objects pass here; the
        // type is tested first because it is the cheap check.
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                QAbstractButton* ok = box->button(QMessageBox::Ok);
                std::lock_guard lock(m_handover.mutex);
                // The first box with an OK button counts; a later one must not overwrite the time
                // and place the clicking thread may be using.
                if (!m_handover.boxShown && ok) {
                    m_handover.boxShown = true;
                    m_handover.boxShownUs = monotonicUs();
                    m_handover.okButton = targetOf(box, ok);
                    m_handover.changed.notify_all();
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Handover& m_handover;
};
} // namespace

ExitRun runExitUnderFlood(BenchRig& rig, pid_t serverPid, int warmupMs, int measureMs)
{
    ExitRun run;
    BenchDevice& device = rig.device();
    if (!device.floodFull()) {
        run.error = QStringLiteral("the device did not start the flood");
        return run;
    }
    // Taken before the thread starts, because widgets may be touched on the GUI thread only.
    const ClickTarget exitButton = targetOf(&rig.form2(), rig.form2().Button1);
    Handover handover;
    BoxWatcher watcher(handover);
    qApp->installEventFilter(&watcher);
    QEventLoop loop;
    qint64 closedUs = -1;
    // With loop as the context the connection ends when loop is destroyed, so the lambda cannot
    // outlive the locals it refers to.
    QObject::connect(&rig.form1(), &TForm1::closed, &loop, [&] {
        closedUs = monotonicUs();
        loop.quit();
    });

    qint64 clickUs = -1;
    qint64 okUs = -1;
    QString userError;
    // The user: nothing of this runs on the tool's thread, so the tool's load cannot delay it.
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(warmupMs));
        CostMeter meter(serverPid);
        // Both counters run from the start of the flood, so their values here are subtracted after
        // the measured time.
        const qint64 bytes = device.floodBytes();
        const qint64 polls = device.polls();
        meter.begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(measureMs));
        run.flood = meter.end();
        run.floodBytes = device.floodBytes() - bytes;
        run.floodPolls = device.polls() - polls;

        // Taken before xdotool starts, so its own run time is part of clickToBoxUs; okUs is taken
        // the same way.
        clickUs = monotonicUs();
        if (!clickThroughServer(exitButton)) {
            userError = QStringLiteral("xdotool could not click Kilép");
            return;
        }
        std::unique_lock lock(handover.mutex);
        // The condition is checked before waiting, so a box shown before this thread gets here is
        // not missed.
        if (!handover.changed.wait_for(lock, kUserWait, [&] { return handover.boxShown; })) {
            userError = QStringLiteral("no information box within 10 s of clicking Kilép");
            return;
        }
        // Copied so that the lock can be released before xdotool runs; the GUI thread needs it if
        // another box is shown.
        const ClickTarget ok = handover.okButton;
        lock.unlock();
        okUs = monotonicUs();
        if (!clickThroughServer(ok))
            userError = QStringLiteral("xdotool could not click the box's OK");
    });
    // 20 s beyond the measurement, so 22 s for two times of 1000 ms. That is longer than
    // kUserWait, and it also ends the loop when the clicking thread gave up early.
    QTimer::singleShot(warmupMs + measureMs + 2 * 10000, &loop, [&] {
        run.error = QStringLiteral("the main window did not close");
        // An information box still open would hold this loop inside its own.
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        loop.quit();
    });
    loop.exec();
    // Joined before the results are read and before the locals the thread refers to go away.
    user.join();
    qApp->removeEventFilter(&watcher);

    // Replaces the timeout's message, since a failed click is the reason the window stayed open.
    if (!userError.isEmpty())
        run.error = userError;
    if (handover.boxShown && clickUs >= 0)
        run.clickToBoxUs = handover.boxShownUs - clickUs;
    if (closedUs >= 0 && okUs >= 0)
        run.okToClosedUs = closedUs - okUs;
    return run;
}
