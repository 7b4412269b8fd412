// SPDX-License-Identifier: MIT
#include "Unit2.h"
#include "answer_text.h"
#include "button_table.h"
#include "controller_state.h"
#include "paint_counter.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace
{

// The form's shapes and text boxes: what a shown answer may draw.
QList<QWidget*> controls(QWidget& form)
{
    QList<QWidget*> found;
    for (QWidget* w : form.findChildren<QWidget*>())
        if (qobject_cast<Shape*>(w) || qobject_cast<QLineEdit*>(w))
            found.append(w);
    return found;
}

// Lets the regular repaints that were scheduled happen.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestDisplay : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void texts_data();
    void texts();
    void fills_data();
    void fills();
    void answerDoneResetsOnlyTheActivityIndicator();
    void theSameAnswerAgainDrawsNothing();
    void theSameAnswerAgainKeepsASelection_data();
    void theSameAnswerAgainKeepsASelection();
    void changedShapesAreDrawnAtOnce_data();
    void changedShapesAreDrawnAtOnce();
    void theActivityIndicatorFlashesAtEveryPoll();

private:
    TForm2* m_form = nullptr;
};

void TestDisplay::init()
{
    m_form = new TForm2;
    Form2 = m_form;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestDisplay::cleanup()
{
    delete m_form;
    Form2 = nullptr;
}

void TestDisplay::texts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QStringList>("boxes"); // Edit2, Edit3, LabeledEdit1..4
    QTest::newRow("analogue at rest")
        << byteList({115, 90, 255, 255, 128, 128, 128, 128}) << "115,90,255,255,128,128,128,128"
        << QStringList{"115", "90", "128", "128", "128", "128"};
    QTest::newRow("no leading zeros")
        << byteList({0, 9, 10, 99, 100, 255, 7, 1}) << "0,9,10,99,100,255,7,1"
        << QStringList{"0", "9", "7", "1", "100", "255"};
    QTest::newRow("each axis its own byte")
        << byteList({65, 1, 0, 0, 11, 22, 33, 44}) << "65,1,0,0,11,22,33,44"
        << QStringList{"65", "1", "33", "44", "11", "22"};
    QTest::newRow("all zero") << QByteArray(8, '\0') << "0,0,0,0,0,0,0,0"
                              << QStringList{"0", "0", "0", "0", "0", "0"};
}

void TestDisplay::texts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, raw);
    QFETCH(QStringList, boxes);
    m_form->display().showAnswer(decodeAnswer(bytes));
    QCOMPARE(m_form->Edit1->text(), raw);
    const QStringList shown{m_form->Edit2->text(),        m_form->Edit3->text(),
                            m_form->LabeledEdit1->text(), m_form->LabeledEdit2->text(),
                            m_form->LabeledEdit3->text(), m_form->LabeledEdit4->text()};
    QCOMPARE(shown, boxes);
}

// A row for each bit alone catches a swapped mapping; 255/255 and 0/0 catch a missing one.
void TestDisplay::fills_data()
{
    QTest::addColumn<int>("data3");
    QTest::addColumn<int>("data4");
    QTest::newRow("all pressed bits") << 255 << 255;
    QTest::newRow("no bits") << 0 << 0;
    for (int bit = 0; bit < 8; ++bit) {
        QTest::addRow("data3 bit %d", bit) << (1 << bit) << 0;
        QTest::addRow("data4 bit %d", bit) << 0 << (1 << bit);
    }
}

void TestDisplay::fills()
{
    QFETCH(int, data3);
    QFETCH(int, data4);
    // Start from the opposite picture so that every shape has to change.
    m_form->display().showAnswer(
        decodeAnswer(byteList({0, 0, ~data3 & 255, ~data4 & 255, 0, 0, 0, 0})));
    m_form->display().showAnswer(
        decodeAnswer(byteList({115, 90, data3, data4, 128, 128, 128, 128})));
    for (const ButtonRow& row : kButtonTable) {
        const int byte = row.answerByte == 3 ? data3 : data4;
        const bool set = (byte >> row.bit) & 1;
        auto* shape = m_form->findChild<Shape*>(row.shape);
        QVERIFY(shape);
        QCOMPARE(shape->brushColor(), set ? clRed : clNone);
        const QImage picture = shape->grab().toImage();
        const QColor centre = picture.pixelColor(picture.rect().center());
        QCOMPARE(centre, set ? QColor(Qt::red) : QColor(Qt::white));
    }
    QCOMPARE(m_form->Shape11->brushColor(), clWhite);
}

void TestDisplay::answerDoneResetsOnlyTheActivityIndicator()
{
    m_form->Shape16->repaintWith(clRed);
    m_form->display().showAnswer(decodeAnswer(QByteArray(8, '\xFF')));
    QCOMPARE(m_form->Shape16->brushColor(), clRed);
    m_form->display().answerDone();
    QCOMPARE(m_form->Shape16->brushColor(), clNone);
    QCOMPARE(m_form->Shape9->brushColor(), clRed);
    QCOMPARE(m_form->Shape11->brushColor(), clWhite);
}

// At rest the device sends the same answer every poll: nothing on the form changes, so nothing
// is drawn, neither at once nor later.
void TestDisplay::theSameAnswerAgainDrawsNothing()
{
    const ControllerState rest = decodeAnswer(byteList({115, 90, 149, 42, 128, 128, 7, 255}));
    m_form->display().showAnswer(rest);
    settle();
    PaintCounter counter(controls(*m_form));
    m_form->display().showAnswer(rest);
    settle();
    QCOMPARE(counter.take(), QStringList());
}

// A user who selects an answer's text to copy it keeps the selection while the answer stays;
// a box whose text changes is given the new text.
void TestDisplay::theSameAnswerAgainKeepsASelection_data()
{
    QTest::addColumn<QString>("box");
    for (const char* box : {"Edit1", "Edit2", "Edit3", "LabeledEdit1", "LabeledEdit2",
                            "LabeledEdit3", "LabeledEdit4"})
        QTest::newRow(box) << QString::fromLatin1(box);
}

void TestDisplay::theSameAnswerAgainKeepsASelection()
{
    QFETCH(QString, box);
    auto* edit = m_form->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    const ControllerState rest = decodeAnswer(byteList({115, 90, 149, 42, 128, 128, 7, 255}));
    m_form->display().showAnswer(rest);
    const QString shown = edit->text();
    edit->selectAll();
    m_form->display().showAnswer(rest);
    QCOMPARE(edit->selectedText(), shown);
    // Every byte that any box shows is different in this one.
    m_form->display().showAnswer(decodeAnswer(byteList({65, 91, 148, 43, 1, 2, 3, 4})));
    QVERIFY(edit->text() != shown);
}

// Every shape whose fill changes is drawn before showAnswer returns, and only those.
void TestDisplay::changedShapesAreDrawnAtOnce_data()
{
    QTest::addColumn<int>("flip3");
    QTest::addColumn<int>("flip4");
    QTest::newRow("one button") << 0x10 << 0;
    QTest::newRow("one of each byte") << 0x01 << 0x80;
    QTest::newRow("every button") << 255 << 255;
}

void TestDisplay::changedShapesAreDrawnAtOnce()
{
    QFETCH(int, flip3);
    QFETCH(int, flip4);
    const int data3 = 149;
    const int data4 = 42;
    m_form->display().showAnswer(decodeAnswer(byteList({115, 90, data3, data4, 1, 2, 3, 4})));
    settle();
    PaintCounter counter(controls(*m_form));
    m_form->display().showAnswer(
        decodeAnswer(byteList({115, 90, data3 ^ flip3, data4 ^ flip4, 1, 2, 3, 4})));
    QList<Shape*> changed;
    for (const ButtonRow& row : kButtonTable)
        if (((row.answerByte == 3 ? flip3 : flip4) >> row.bit) & 1)
            changed.append(m_form->findChild<Shape*>(QLatin1String(row.shape)));
    const QStringList drawn = counter.take();
    for (const Shape* shape : std::as_const(changed))
        QVERIFY2(drawn.contains(shape->objectName()), qPrintable(shape->objectName()));
    // A shape's corners show what lies under it, so a neighbour that overlaps a changed shape is
    // drawn with it; any other shape that was drawn had no reason to be.
    for (const QString& name : drawn) {
        const auto* shape = m_form->findChild<Shape*>(name);
        if (!shape || changed.contains(shape))
            continue;
        const bool overlaps = std::any_of(changed.begin(), changed.end(), [&](const Shape* c) {
            return c->geometry().intersects(shape->geometry());
        });
        QVERIFY2(overlaps, qPrintable(name + QStringLiteral(" drawn without a change")));
    }
    settle();
    for (const QString& name : counter.take())
        QVERIFY2(!name.startsWith(QLatin1String("Shape")), qPrintable(name + " drawn later"));
}

void TestDisplay::theActivityIndicatorFlashesAtEveryPoll()
{
    const ControllerState rest = decodeAnswer(QByteArray(8, '\x55'));
    PaintCounter counter(controls(*m_form));
    for (int poll = 0; poll < 3; ++poll) {
        m_form->Shape16->repaintWith(clRed);
        QCOMPARE(counter.take(), QStringList{"Shape16"});
        m_form->display().showAnswer(rest);
        settle();
        counter.take();
        m_form->display().answerDone();
        QCOMPARE(counter.take(), QStringList{"Shape16"});
        QCOMPARE(m_form->Shape16->brushColor(), clNone);
    }
}

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
