// SPDX-License-Identifier: MIT
#include "labeled_edit.h"

#include <QLabel>
#include <QTest>

class TestLabeledEdit : public QObject
{
    Q_OBJECT
private slots:
    void labelAboveTheBox_data();
    void labelAboveTheBox();
    void labelPlacedWhenShown();
    void labelFollowsTheBox();
    void labelIsASiblingNamedAfterTheBox();
    void textAndLabelTextAreSeparate();
    void labelShownAndHiddenWithTheBox();
    void labelGoesWithTheBox();
};

void TestLabeledEdit::labelAboveTheBox_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QRect>("label");
    QTest::newRow("L Joy L-R") << QRect(32, 472, 80, 21) << QRect(32, 456, 80, 13);
    QTest::newRow("R Joy U-D") << QRect(472, 472, 80, 21) << QRect(472, 456, 80, 13);
    QTest::newRow("narrow box") << QRect(10, 40, 30, 25) << QRect(10, 24, 80, 13);
}

void TestLabeledEdit::labelAboveTheBox()
{
    QFETCH(QRect, box);
    QFETCH(QRect, label);
    QWidget form;
    auto* edit = new LabeledEdit(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    edit->setGeometry(box);
    QCOMPARE(edit->editLabel()->geometry(), label);
}

// As a window definition builds it: the box is placed before its window is ever shown.
void TestLabeledEdit::labelPlacedWhenShown()
{
    QWidget form;
    auto* edit = new LabeledEdit(&form);
    edit->setGeometry(32, 472, 80, 21);
    form.resize(651, 695);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(edit->editLabel()->geometry(), QRect(32, 456, 80, 13));
    QVERIFY(edit->editLabel()->isVisible());
}

void TestLabeledEdit::labelFollowsTheBox()
{
    QWidget form;
    auto* edit = new LabeledEdit(&form);
    edit->setGeometry(32, 472, 80, 21);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    edit->move(128, 300);
    QCOMPARE(edit->editLabel()->geometry(), QRect(128, 284, 80, 13));
    edit->setGeometry(360, 472, 120, 30);
    QCOMPARE(edit->editLabel()->geometry(), QRect(360, 456, 80, 13));
}

void TestLabeledEdit::labelIsASiblingNamedAfterTheBox()
{
    QWidget form;
    auto* edit = new LabeledEdit(&form);
    edit->setObjectName(QStringLiteral("LabeledEdit1"));
    QCOMPARE(edit->editLabel()->parentWidget(), &form);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("LabeledEdit1Label")), edit->editLabel());
}

void TestLabeledEdit::textAndLabelTextAreSeparate()
{
    QWidget form;
    auto* edit = new LabeledEdit(&form);
    QVERIFY(edit->setProperty("labelText", QStringLiteral("L Joy L-R")));
    edit->setText(QStringLiteral("L Joy L-R"));
    QCOMPARE(edit->editLabel()->text(), QStringLiteral("L Joy L-R"));

    edit->setText(QStringLiteral("128"));
    QCOMPARE(edit->text(), QStringLiteral("128"));
    QCOMPARE(edit->labelText(), QStringLiteral("L Joy L-R"));

    edit->setLabelText(QStringLiteral("R Joy U-D"));
    QCOMPARE(edit->text(), QStringLiteral("128"));
    QCOMPARE(edit->property("labelText").toString(), QStringLiteral("R Joy U-D"));
}

void TestLabeledEdit::labelShownAndHiddenWithTheBox()
{
    QWidget form;
    auto* edit = new LabeledEdit(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(edit->editLabel()->isVisible());

    edit->hide();
    QVERIFY(!edit->editLabel()->isVisible());
    edit->show();
    QVERIFY(edit->editLabel()->isVisible());

    // Hiding the window is not hiding the box: both come back with it.
    form.hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(edit->isVisible());
    QVERIFY(edit->editLabel()->isVisible());
}

void TestLabeledEdit::labelGoesWithTheBox()
{
    QWidget form;
    auto* edit = new LabeledEdit(&form);
    edit->setObjectName(QStringLiteral("LabeledEdit2"));
    QWidget other;
    edit->setParent(&other);
    QCOMPARE(edit->editLabel()->parentWidget(), &other);
    QVERIFY(!form.findChild<QLabel*>());

    delete edit;
    QVERIFY(!other.findChild<QLabel*>());
}

QTEST_MAIN(TestLabeledEdit)
#include "tst_labeled_edit.moc"
