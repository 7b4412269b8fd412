// SPDX-License-Identifier: MIT
#include "open_failure.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace
{

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// A simulated controller in a process of its own, as a user starts one while the tool runs.
class SimProcess
{
public:
    bool start(const QString& name)
    {
        m_process.setProgram(QStringLiteral(PSXPAD_SIM));
        m_process.setArguments({QStringLiteral("--name"), name});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        // Its first line is the announced port.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000))
                return false;
        }
        m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return !m_port.isEmpty();
    }
    bool stop()
    {
        m_process.terminate();
        return m_process.waitForFinished(5000);
    }
    QString port() const { return m_port; }

    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    QProcess m_process;
    QString m_port;
};

} // namespace

class TestPortBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedNameIsTakenAsItIs_data();
    void typedNameIsTakenAsItIs();
    void listIsReadAgainAtEveryDropDown_data();
    void listIsReadAgainAtEveryDropDown();
    void pickedPortStaysPicked();
    void firstKeyReplacesTheStartText_data();
    void firstKeyReplacesTheStartText();

private:
    QTemporaryDir m_runtime;
};

void TestPortBox::initTestCase()
{
    // Simulated ports are announced below the user's runtime folder: one of the test's own.
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

// The port opened is the text typed, even where a listed port begins with it.
void TestPortBox::typedNameIsTakenAsItIs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::newRow("start of a listed port") << QStringLiteral("/nonexistent/psx") << false;
    QTest::newRow("listed port in other case, Enter")
        << QStringLiteral("/NONEXISTENT/PSXPAD-A") << true;
}

void TestPortBox::typedNameIsTakenAsItIs()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    Windows w;
    ReportRecorder reports;
    QComboBox* box = w.form1->ComboBox1;
    box->addItems(
        {QStringLiteral("/nonexistent/psxpad-a"), QStringLiteral("/nonexistent/psxpad-b")});
    // A completer only follows a box that has the focus.
    QVERIFY(QTest::qWaitForWindowActive(w.form1.get()));
    box->setFocus();
    QTRY_VERIFY(box->lineEdit()->hasFocus());
    box->lineEdit()->clear();
    QTest::keyClicks(box, typed);
    if (enter)
        QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->currentText(), typed);
    w.form1->Button1->click();
    QCOMPARE(w.form1->ComPort1.port(), typed);
    QCOMPARE(reports.texts, QStringList{ErrorReport::text(openError(ENOENT))});
}

// Adapters are plugged in after the tool starts: each time the list drops down it shows the
// ports there are then, and the box keeps what it holds.
void TestPortBox::listIsReadAgainAtEveryDropDown_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("a typed name stays") << true;
    QTest::newRow("the placeholder stays") << false;
}

void TestPortBox::listIsReadAgainAtEveryDropDown()
{
    QFETCH(bool, typed);
    Windows w;
    QComboBox* box = w.form1->ComboBox1;
    const QStringList atStart = itemsOf(box);
    const QString text = typed ? QStringLiteral("/dev/ttyUSB7") : kNoPortChosen;
    if (typed) {
        box->lineEdit()->clear();
        QTest::keyClicks(box, text);
        box->lineEdit()->setCursorPosition(3);
    }

    SimProcess sim;
    QVERIFY(sim.start(QStringLiteral("later")));
    QVERIFY2(!atStart.contains(sim.port()), "the simulator's port was there before it started");
    QVERIFY(!itemsOf(box).contains(sim.port()));

    box->showPopup();
    const QStringList plugged = itemsOf(box);
    box->hidePopup();
    QVERIFY2(plugged.contains(sim.port()), qPrintable(plugged.join(QLatin1Char(' '))));
    QCOMPARE(box->currentText(), text);
    QCOMPARE(box->currentIndex(), -1);
    if (typed)
        QCOMPARE(box->lineEdit()->cursorPosition(), 3);

    QVERIFY(sim.stop());
    box->showPopup();
    const QStringList unplugged = itemsOf(box);
    box->hidePopup();
    QVERIFY2(!unplugged.contains(sim.port()), qPrintable(unplugged.join(QLatin1Char(' '))));
    QCOMPARE(box->currentText(), text);
}

// A port picked from the list stays picked when the list is read again.
void TestPortBox::pickedPortStaysPicked()
{
    Windows w;
    QComboBox* box = w.form1->ComboBox1;
    SimProcess sim;
    QVERIFY(sim.start(QStringLiteral("picked")));
    box->showPopup();
    const int index = box->findText(sim.port());
    QVERIFY(index >= 0);
    box->hidePopup();
    box->setCurrentIndex(index);
    box->showPopup();
    box->hidePopup();
    QCOMPARE(box->currentText(), sim.port());
    QCOMPARE(box->itemText(box->currentIndex()), sim.port());
}

// However the box takes the focus while it holds "COM portok", the first key typed replaces the
// text; a name already typed is kept, and a click into it places the cursor as usual.
void TestPortBox::firstKeyReplacesTheStartText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString start = kNoPortChosen;
    QTest::newRow("at start") << "start" << start << "/dev/ttyUSB0";
    QTest::newRow("by Tab") << "tab" << start << "/dev/ttyUSB0";
    QTest::newRow("by Shift+Tab") << "backtab" << start << "/dev/ttyUSB0";
    QTest::newRow("by a click into the text") << "click" << start << "/dev/ttyUSB0";
    QTest::newRow("by the window coming back") << "window" << start << "/dev/ttyUSB0";
    QTest::newRow("a typed name, by a click after its end") << "click"
                                                            << "/dev/tty"
                                                            << "/dev/tty/dev/ttyUSB0";
    QTest::newRow("a typed name, by Tab") << "tab"
                                          << "/dev/tty"
                                          << "/dev/ttyUSB0";
}

void TestPortBox::firstKeyReplacesTheStartText()
{
    QFETCH(QString, how);
    QFETCH(QString, before);
    QFETCH(QString, after);
    Windows w;
    TForm1& form = *w.form1;
    QComboBox* box = form.ComboBox1;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), box);
    if (before != kNoPortChosen)
        box->setEditText(before);

    if (how != QLatin1String("start")) {
        // The focus goes elsewhere first, and the cursor to the text's end, where typing left it.
        form.Button1->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(!box->hasFocus());
        box->lineEdit()->end(false);
    }
    if (how == QLatin1String("tab")) {
        QTest::keyClick(&form, Qt::Key_Tab);
    } else if (how == QLatin1String("backtab")) {
        QTest::keyClick(&form, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == QLatin1String("click")) {
        // Into the text, to the right of its last letter.
        QLineEdit* edit = box->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    } else if (how == QLatin1String("window")) {
        box->setFocus(Qt::OtherFocusReason);
        box->lineEdit()->deselect();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(box->currentText(), after);
}

QTEST_MAIN(TestPortBox)
#include "tst_port_box.moc"
