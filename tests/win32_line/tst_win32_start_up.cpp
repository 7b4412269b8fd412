// SPDX-License-Identifier: MIT
// Start-up on Windows with a port key that holds a value which is not text: the default error
// report says so before the window shows, the ports before it stay listed, and each drop-down,
// which reads the key again, says it again.
#include "Unit1.h"
#include "error_report.h"
#include "registry_values.h"
#include "start_up.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TestWin32StartUp : public QObject
{
    Q_OBJECT
private slots:
    void badPortValueGoesToTheErrorReport();
};

void TestWin32StartUp::badPortValueGoesToTheErrorReport()
{
    SystemKey system;
    if (!system.ok())
        QSKIP("the system's port key cannot be written here (only wine allows it)");
    // Named so that the text value comes first in Windows' order (made first) and wine's
    // (by name) alike.
    QVERIFY(system.add(sz("\\Device\\psxpadTestA", "COM11")));
    QVERIFY(system.add({"\\Device\\psxpadTestB", REG_BINARY, QByteArray("COM12", 5)}));

    QStringList reports;
    QList<bool> windowShown;
    ErrorReport::setBoxHook([&](QMessageBox& box) {
        reports << box.text();
        windowShown << (Form1 && Form1->isVisible());
        QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
    });
    QStringList items;
    QString shownText;
    QStringList itemsAfterDropDown;
    const int code = runStartUp(*qApp, [&](TForm1& form) {
        for (int i = 0; i < form.ComboBox1->count(); ++i)
            items << form.ComboBox1->itemText(i);
        shownText = form.ComboBox1->currentText();
        QTimer::singleShot(0, &form, [&] {
            form.ComboBox1DropDown();
            for (int i = 0; i < form.ComboBox1->count(); ++i)
                itemsAfterDropDown << form.ComboBox1->itemText(i);
            form.close();
        });
    });
    ErrorReport::setBoxHook({});

    QCOMPARE(code, 0);
    const QString report =
        ErrorReport::text(QStringLiteral("Invalid registry data type: \"\\Device\\psxpadTestB\""));
    QCOMPARE(reports, (QStringList{report, report}));
    QCOMPARE(windowShown, (QList<bool>{false, true}));
    QVERIFY2(items.contains(QStringLiteral("COM11")), qPrintable(items.join(',')));
    QVERIFY(!items.contains(QStringLiteral("COM12")));
    QCOMPARE(itemsAfterDropDown, items);
    QCOMPARE(shownText, kNoPortChosen);
}

QTEST_MAIN(TestWin32StartUp)
#include "tst_win32_start_up.moc"
