// SPDX-License-Identifier: MIT
#include "Unit1.h"
#include "Unit2.h"
#include "button_table.h"
#include "labeled_edit.h"
#include "shape.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// Every control of both windows: designer name, kind, client-area geometry, text and tab order.
class TestForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controls_data();
    void controls();
    void tabOrder_data();
    void tabOrder();
    void focusStartsInThePortBox();
    void buttonShapesNameTheirButton_data();
    void buttonShapesNameTheirButton();
    void otherShapesHaveNoButtonName();
    void windows_data();
    void windows();
    void settings();
    void captionsFit_data();
    void captionsFit();

private:
    TForm1* m_form1 = nullptr;
    TForm2* m_form2 = nullptr;
};

void TestForms::initTestCase()
{
    m_form1 = new TForm1;
    Form1 = m_form1;
    m_form2 = new TForm2;
    Form2 = m_form2;
}

void TestForms::cleanupTestCase()
{
    delete m_form2;
    delete m_form1;
}

namespace
{
QWidget* formOf(const QString& form)
{
    return form == QLatin1String("Form1") ? static_cast<QWidget*>(Form1) : Form2;
}

QString textOf(QWidget* w)
{
    if (auto* b = qobject_cast<QPushButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->text();
    return {};
}

struct Shapes {
    const char* name;
    Shape::ShapeType kind;
    QRect box;
};
} // namespace

void TestForms::controls_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    auto row = [](const char* form, const char* name, const char* kind, QRect g, QString text) {
        QTest::addRow("%s.%s", form, name) << form << name << kind << g << text;
    };
    row("Form1", "Panel1", "QLabel", {24, 336, 337, 33},
        QStringLiteral("A Kapcsolat létrehozásához nyomja meg a kapcsolat gombot"));
    row("Form1", "Image1", "QLabel", {32, 64, 312, 266}, {});
    row("Form1", "ComboBox1", "DropDownComboBox", {104, 16, 100, 21}, QStringLiteral("COM portok"));
    row("Form1", "Button1", "QPushButton", {256, 16, 75, 25}, QStringLiteral("Kapcsolat"));

    row("Form2", "Button1", "QPushButton", {504, 655, 75, 25}, QStringLiteral("Kilép"));
    row("Form2", "Edit1", "QLineEdit", {184, 659, 216, 21}, {});
    row("Form2", "Label1", "QLabel", {120, 664, 43, 13}, QStringLiteral("Answers:"));
    row("Form2", "Label2", "QLabel", {248, 24, 37, 13}, QStringLiteral("Psx ID.:"));
    row("Form2", "Edit2", "QLineEdit", {333, 18, 80, 21}, QStringLiteral("Edit2"));
    row("Form2", "Label3", "QLabel", {248, 59, 53, 13}, QStringLiteral("Psx Status:"));
    row("Form2", "Edit3", "QLineEdit", {332, 53, 80, 21}, QStringLiteral("Edit3"));
    row("Form2", "SpinEdit1", "SpinEdit", {64, 24, 58, 21}, QStringLiteral("200"));
    row("Form2", "Label4", "QLabel", {128, 32, 13, 13}, QStringLiteral("ms"));
    row("Form2", "LabeledEdit1", "LabeledEdit", {32, 472, 80, 21}, QStringLiteral("L Joy L-R"));
    row("Form2", "LabeledEdit2", "LabeledEdit", {128, 472, 80, 21}, QStringLiteral("L Joy U-D"));
    row("Form2", "LabeledEdit3", "LabeledEdit", {360, 472, 80, 21}, QStringLiteral("R Joy L-R"));
    row("Form2", "LabeledEdit4", "LabeledEdit", {472, 472, 80, 21}, QStringLiteral("R Joy U-D"));

    const Shapes shapes[] = {
        {"Shape16", Shape::stCircle, {64, 56, 24, 25}},
        {"Shape13", Shape::stRoundRect, {64, 136, 88, 33}},
        {"Shape12", Shape::stRoundRect, {64, 200, 88, 33}},
        {"Shape15", Shape::stRoundRect, {424, 136, 88, 33}},
        {"Shape14", Shape::stRoundRect, {424, 200, 88, 33}},
        {"Shape3", Shape::stDiamond, {80, 280, 56, 57}},
        {"Shape1", Shape::stDiamond, {32, 328, 56, 57}},
        {"Shape2", Shape::stDiamond, {128, 328, 56, 57}},
        {"Shape4", Shape::stDiamond, {80, 368, 56, 57}},
        {"Shape9", Shape::stRectangle, {208, 312, 56, 25}},
        {"Shape10", Shape::stRectangle, {296, 312, 56, 25}},
        {"Shape11", Shape::stRectangle, {256, 368, 56, 25}},
        {"Shape7", Shape::stCircle, {440, 256, 56, 57}},
        {"Shape5", Shape::stCircle, {376, 320, 56, 57}},
        {"Shape6", Shape::stCircle, {504, 320, 56, 57}},
        {"Shape8", Shape::stCircle, {440, 384, 56, 57}},
        {"Shape18", Shape::stCircle, {100, 504, 41, 40}},
        {"Shape17", Shape::stCircle, {440, 504, 41, 40}},
    };
    for (const auto& s : shapes) {
        const char* kind = QMetaEnum::fromType<Shape::ShapeType>().valueToKey(s.kind);
        QTest::addRow("Form2.%s", s.name)
            << "Form2" << s.name << QStringLiteral("Shape/%1").arg(QLatin1String(kind)) << s.box
            << QString();
    }
}

void TestForms::controls()
{
    QFETCH(QString, form);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    auto* w = formOf(form)->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY2(w, qPrintable(name));
    QString actualKind = QString::fromLatin1(w->metaObject()->className());
    if (auto* shape = qobject_cast<Shape*>(w)) {
        actualKind +=
            QLatin1Char('/') +
            QLatin1String(QMetaEnum::fromType<Shape::ShapeType>().valueToKey(shape->shape()));
        QCOMPARE(shape->brushColor(), clWhite);
    }
    QCOMPARE(actualKind, kind);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(textOf(w), text);
}

void TestForms::tabOrder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("order");
    // A panel is no Tab stop.
    QTest::newRow("Form1") << "Form1" << QStringList{"ComboBox1", "Button1"};
    QTest::newRow("Form2") << "Form2" << QStringList{"Button1",      "Edit1",        "LabeledEdit1",
                                                     "LabeledEdit2", "LabeledEdit3", "LabeledEdit4",
                                                     "Edit2",        "Edit3",        "SpinEdit1"};
}

void TestForms::tabOrder()
{
    QFETCH(QString, form);
    QFETCH(QStringList, order);
    QWidget* f = formOf(form);
    QStringList chain;
    for (QWidget* w = f->nextInFocusChain(); w && w != f; w = w->nextInFocusChain()) {
        if (w->parentWidget() == f && w->focusPolicy() & Qt::TabFocus)
            chain.append(w->objectName());
    }
    QCOMPARE(chain, order);
}

// Typing right after start goes into the port box.
void TestForms::focusStartsInThePortBox()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.ComboBox1);
    form.ComboBox1->setEditText(QString());
    QTest::keyClick(form.windowHandle(), Qt::Key_X);
    QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("x"));
}

// The shapes' places on the drawing, written out here rather than read from the button table,
// so that a row of the table that points at the wrong shape shows up.
void TestForms::buttonShapesNameTheirButton_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<PadButton>("button");
    const std::pair<const char*, PadButton> shapes[] = {
        {"Shape13", PadButton::L2},      {"Shape12", PadButton::L1},
        {"Shape15", PadButton::R2},      {"Shape14", PadButton::R1},
        {"Shape3", PadButton::Up},       {"Shape1", PadButton::Left},
        {"Shape2", PadButton::Right},    {"Shape4", PadButton::Down},
        {"Shape9", PadButton::Select},   {"Shape10", PadButton::Start},
        {"Shape7", PadButton::Triangle}, {"Shape5", PadButton::Square},
        {"Shape6", PadButton::Circle},   {"Shape8", PadButton::Cross},
        {"Shape18", PadButton::L3},      {"Shape17", PadButton::R3},
    };
    for (const auto& [shape, button] : shapes)
        QTest::newRow(shape) << shape << button;
}

void TestForms::buttonShapesNameTheirButton()
{
    QFETCH(QString, shape);
    QFETCH(PadButton, button);
    auto* s = Form2->findChild<Shape*>(shape);
    QVERIFY(s);
    const QString name = QString::fromUtf8(buttonRow(button).description);
    QVERIFY(!name.isEmpty());
    QCOMPARE(s->toolTip(), name);
}

// The activity indicator and the shape without a button name nothing.
void TestForms::otherShapesHaveNoButtonName()
{
    QCOMPARE(Form2->Shape16->toolTip(), QString());
    QCOMPARE(Form2->Shape11->toolTip(), QString());
}

void TestForms::windows_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Form1") << "Form1"
                           << QStringLiteral("Playstation 2 Controller evaluation by : Tovarek")
                           << QPoint(415, 167) << QSize(389, 387) << true;
    QTest::newRow("Form2") << "Form2"
                           << QStringLiteral("Playstation 2 controller Evaluation by: Tovarek")
                           << QPoint(487, 51) << QSize(651, 695) << false;
}

void TestForms::windows()
{
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QPoint, position);
    QFETCH(QSize, client);
    QFETCH(bool, closeBox);
    QWidget* f = formOf(form);
    QCOMPARE(f->windowTitle(), caption);
    QCOMPARE(f->pos(), position);
    QCOMPARE(f->size(), client);
    QCOMPARE(f->minimumSize(), client);
    QCOMPARE(f->maximumSize(), client);
    const Qt::WindowFlags flags = f->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeBox);
    QCOMPARE(bool(flags & Qt::WindowSystemMenuHint), closeBox);
    QCOMPARE(f->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(f->font().pixelSize(), 11);
}

void TestForms::settings()
{
    QVERIFY(Form2->Edit1->isReadOnly());
    QCOMPARE(Form2->SpinEdit1->minimum(), 100);
    QCOMPARE(Form2->SpinEdit1->maximum(), 500);
    QCOMPARE(Form2->Timer1->interval(), 200);
    QVERIFY(!Form2->Timer1->isActive());
    QCOMPARE(Form2->findChild<PollTimer*>(QStringLiteral("Timer1")), Form2->Timer1);
    QVERIFY(Form1->ComboBox1->isEditable());
    QCOMPARE(Form1->ComboBox1->currentIndex(), -1);
    QVERIFY(Form1->Image1->hasScaledContents());
    QCOMPARE(Form1->Image1->pixmap().size(), QSize(240, 164));
    QVERIFY(!Form2->isVisible());
    Form2->show();
    for (auto* e :
         {Form2->LabeledEdit1, Form2->LabeledEdit2, Form2->LabeledEdit3, Form2->LabeledEdit4}) {
        QCOMPARE(e->labelText(), e->text());
        QCOMPARE(e->editLabel()->geometry(), QRect(e->x(), e->y() - 16, 80, 13));
        QVERIFY(e->editLabel()->isVisible());
    }
    Form2->hide();
}

void TestForms::captionsFit_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    for (const char* name : {"Panel1", "Button1"})
        QTest::addRow("Form1.%s", name) << "Form1" << name;
    for (const char* name : {"Button1", "Label1", "Label2", "Label3", "Label4"})
        QTest::addRow("Form2.%s", name) << "Form2" << name;
}

// The window font must leave every caption whole inside its fixed box.
void TestForms::captionsFit()
{
    QFETCH(QString, form);
    QFETCH(QString, name);
    auto* w = formOf(form)->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(w);
    const QString caption = textOf(w);
    const int needed = w->fontMetrics().horizontalAdvance(caption);
    QVERIFY2(
        needed <= w->width(),
        qPrintable(
            QStringLiteral("\"%1\" needs %2 px, has %3").arg(caption).arg(needed).arg(w->width())));
    QVERIFY(w->fontMetrics().height() <= w->height());
}

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
