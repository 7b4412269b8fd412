#include "Unit2.h"
#include "answer_text.h"
#include "button_table.h"
#include "controller_state.h"

#include <QTest>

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
    for (const ButtonRow& row : buttonTable) {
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

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
