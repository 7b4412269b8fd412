// SPDX-License-Identifier: MIT
#include "guided_test_window.h"

#include "adapter_answers.h"
#include "guided_test_texts.h"
#include "record_json.h"
#include "report_html.h"
#include "report_pdf.h"
#include "window_font.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The newest record of a pad of this kind that still has steps to do: the test that was under way
// when the program or the adapter went away.
QString unfinishedRecord(PadKind kind)
{
    QDir dir(GuidedTestWindow::recordsFolder());
    const QStringList names = dir.entryList({"*.json"}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto record = recordFromJson(file.readAll());
        if (record && record->kind == kind && stepsWith(*record, StepResult::Pending) > 0)
            return dir.filePath(name);
    }
    return {};
}

} // namespace

GuidedTestWindow::GuidedTestWindow(GuidedTestLine line, QWidget* parent)
    : QWidget(parent), m_line(std::move(line))
{
    setWindowTitle(kGuidedTestTitle);
    setWindowFlags(Qt::Window);
    applyWindowFont(this);
    auto* layout = new QVBoxLayout(this);
    m_pad = new QLabel(QStringLiteral("Nincs kontroller."), this);
    // Shown when the pad's answers fit more than one kind: which one it is, the person says.
    m_kindChoice = new QComboBox(this);
    m_kindChoice->setFocusPolicy(Qt::NoFocus);
    m_kindLabel = new QLabel(QStringLiteral("Fajta:"), this);
    m_kindLabel->setBuddy(m_kindChoice);
    m_kindChoice->hide();
    m_kindLabel->hide();
    connect(m_kindChoice, &QComboBox::activated, this, [this](int index) {
        const auto kind = static_cast<PadKind>(m_kindChoice->itemData(index).toInt());
        if (m_test.begun() && kind != m_test.record().kind)
            begin(kind, m_padId);
    });
    m_prompt = new QLabel(this);
    m_prompt->setWordWrap(true);
    QFont big = m_prompt->font();
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 1.4);
    else
        big.setPixelSize(big.pixelSize() * 7 / 5);
    big.setBold(true);
    m_prompt->setFont(big);
    m_seen = new QLabel(this);
    m_seen->setWordWrap(true);
    m_steps = new QTableWidget(0, 3, this);
    m_steps->setHorizontalHeaderLabels({"Lépés", "Eredmény", "Mért értékek"});
    m_steps->horizontalHeader()->setStretchLastSection(true);
    m_steps->verticalHeader()->hide();
    m_steps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_steps->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_steps->setFocusPolicy(Qt::NoFocus);
    connect(m_steps, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        m_test.goTo(row);
        changed();
    });
    auto* fields = new QFormLayout;
    m_serial = new QLineEdit(this);
    m_note = new QPlainTextEdit(this);
    m_note->setMaximumHeight(60);
    fields->addRow(QStringLiteral("Sorozatszám:"), m_serial);
    fields->addRow(QStringLiteral("Megjegyzés:"), m_note);
    connect(m_serial, &QLineEdit::editingFinished, this, [this] {
        m_test.record().serial = m_serial->text();
        writeRecord();
    });
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        m_test.record().note = m_note->toPlainText();
        writeRecord();
    });
    auto* buttons = new QHBoxLayout;
    auto add = [this, buttons](const QString& text, auto action) {
        auto* b = new QPushButton(text, this);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
    };
    add(QStringLiteral("Kész (Enter)"), [this] { finishStep(); });
    add(QStringLiteral("Kihagy (S)"), [this] { skipStep(); });
    add(QStringLiteral("Újra (R)"), [this] { repeatStep(); });
    add(QStringLiteral("Vissza (B)"), [this] { backStep(); });
    add(QStringLiteral("Forog (I)"), [this] { felt(true); });
    add(QStringLiteral("Nem forog (N)"), [this] { felt(false); });
    add(QStringLiteral("Jelentés (P)"), [this] { writeReport(); });
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* padLine = new QHBoxLayout;
    padLine->addWidget(m_pad, 1);
    padLine->addWidget(m_kindLabel);
    padLine->addWidget(m_kindChoice);
    layout->addLayout(padLine);
    layout->addWidget(m_prompt);
    layout->addWidget(m_seen);
    layout->addWidget(m_steps, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    resize(760, 620);
}

GuidedTestWindow::~GuidedTestWindow()
{
    // The fields go after the test they write into: hidden as the window goes, the serial
    // number's field would say its editing finished.
    m_serial->disconnect(this);
    m_note->disconnect(this);
}

namespace
{
QString& recordsFolderSet()
{
    static QString folder;
    return folder;
}
} // namespace

QString GuidedTestWindow::recordsFolder()
{
    if (!recordsFolderSet().isEmpty())
        return recordsFolderSet();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/records");
}

void GuidedTestWindow::setRecordsFolder(const QString& folder)
{
    recordsFolderSet() = folder;
}

void GuidedTestWindow::takeAdapter(const AdapterSignature& signature)
{
    m_facts = {true, signature.version, signature.capabilities, signature.clocks};
    m_factsKnown = true;
    m_foundClock = signature.clock;
    m_clockAsked = signature.clock;
    m_clockConfirmed = signature.clock;
}

void GuidedTestWindow::takePadInfo(const PadInfo& info)
{
    if (!m_factsKnown || info.kind() == PadKind::None)
        return;
    // A kind chosen for the pad stays while the pad answers as before.
    if (!m_test.begun() || m_answeredKind != info.kind()) {
        m_answeredKind = info.kind();
        begin(info.kind(), info.id);
    }
}

void GuidedTestWindow::takeSeedAnswer(const ControllerState& answer)
{
    // psxpad's adapter's answers come whole through takeFullPoll().
    if (m_line.extendedAdapter())
        return;
    if (!m_test.begun()) {
        PadInfo info;
        info.id = answer.psxid;
        if (info.kind() == PadKind::None)
            return;
        m_facts = {};
        m_factsKnown = true;
        m_answeredKind = info.kind();
        begin(info.kind(), answer.psxid);
    }
    m_test.takeAnswer(answer);
    changed();
}

void GuidedTestWindow::takeFullPoll(const FullPoll& poll)
{
    if (!m_test.begun())
        return;
    m_test.takeFullPoll(poll);
    changed();
}

void GuidedTestWindow::takeMotors(const MotorState& motors)
{
    m_test.takeMotors(motors);
    changed();
}

void GuidedTestWindow::takeBusClock(BusClock clock)
{
    m_clockAsked = clock;
    m_clockConfirmed = clock;
    m_test.takeBusClock(clock);
    changed();
}

void GuidedTestWindow::adapterGone()
{
    // The figures stay; the test goes on when the adapter is back.
    m_factsKnown = false;
    m_motorsAsked.reset();
    m_status->setText(QStringLiteral("Az adapter eltűnt: a mért értékek megmaradnak, "
                                     "a teszt folytatódik, ha visszajön."));
}

void GuidedTestWindow::begin(PadKind kind, int id)
{
    if (m_test.begun())
        writeRecord();
    m_test = GuidedTest();
    m_recordPath = unfinishedRecord(kind);
    if (!m_recordPath.isEmpty()) {
        QFile file(m_recordPath);
        if (file.open(QIODevice::ReadOnly))
            if (const auto kept = recordFromJson(file.readAll()))
                m_test.restore(*kept);
        m_status->setText(QStringLiteral("Folytatás: ") + m_recordPath);
    } else {
        QDir().mkpath(recordsFolder());
        // Two tests begun within a second (another kind chosen for the pad) keep a file each.
        const QString base =
            recordsFolder() + '/' +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        m_recordPath = base + ".json";
        for (int n = 2; QFile::exists(m_recordPath); ++n)
            m_recordPath = base + '-' + QString::number(n) + ".json";
        m_status->setText(m_recordPath);
    }
    m_test.begin(kind, m_facts);
    m_test.record().padId = id;
    m_padId = id;
    showKindChoice(kind);
    m_test.record().port = m_line.port();
    m_serial->setText(m_test.record().serial);
    const QSignalBlocker quiet(m_note);
    m_note->setPlainText(m_test.record().note);
    m_written.clear();
    m_pad->setText(QStringLiteral("Kontroller: %1, ID 0x%2 — %3")
                       .arg(QLatin1String(recordKindName(kind)))
                       .arg(id, 2, 16, QLatin1Char('0'))
                       .arg(adapterDescription(m_test.record())));
    changed();
}

void GuidedTestWindow::showKindChoice(PadKind chosen)
{
    const std::vector<PadKind> kinds = kindsAnsweringAs(m_answeredKind);
    const QSignalBlocker quiet(m_kindChoice);
    m_kindChoice->clear();
    for (PadKind kind : kinds) {
        m_kindChoice->addItem(QString::fromUtf8(padKindRow(kind).hungarian), int(kind));
        if (kind == chosen)
            m_kindChoice->setCurrentIndex(m_kindChoice->count() - 1);
    }
    m_kindChoice->setVisible(kinds.size() > 1);
    m_kindLabel->setVisible(kinds.size() > 1);
}

void GuidedTestWindow::finishStep()
{
    m_test.finishStep();
    changed();
}

void GuidedTestWindow::skipStep()
{
    m_test.skipStep();
    changed();
}

void GuidedTestWindow::repeatStep()
{
    m_test.repeatStep();
    changed();
}

void GuidedTestWindow::backStep()
{
    const auto& steps = m_test.record().steps;
    const int from = m_test.current() ? m_test.currentIndex() : int(steps.size());
    for (int i = from - 1; i >= 0; --i)
        if (steps[i].result != StepResult::NotMeasurable) {
            m_test.goTo(i);
            break;
        }
    changed();
}

void GuidedTestWindow::felt(bool yes)
{
    m_test.personFelt(yes);
    changed();
}

void GuidedTestWindow::changed()
{
    const auto& steps = m_test.record().steps;
    if (m_steps->rowCount() != steps.size())
        m_steps->setRowCount(int(steps.size()));
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList cells{stepTitleHu(steps[i]), stepResultHu(steps[i]),
                                stepFiguresHu(steps[i])};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* item = m_steps->item(i, c);
            if (!item)
                m_steps->setItem(i, c, item = new QTableWidgetItem);
            if (item->text() != cells[c])
                item->setText(cells[c]);
        }
    }
    if (const TestStep* now = m_test.current()) {
        m_prompt->setText(QStringLiteral("%1/%2 %3: %4")
                              .arg(m_test.currentIndex() + 1)
                              .arg(steps.size())
                              .arg(stepTitleHu(*now), stepPromptHu(*now)));
        QString seen = stepFiguresHu(*now);
        if (now->figures.othersPressed)
            seen += QStringLiteral("; más gomb is: ") +
                    QStringList(buttonNames(now->figures.othersPressed, now->pad)).join(' ');
        m_seen->setText(seen);
        m_steps->selectRow(m_test.currentIndex());
    } else if (m_test.finished()) {
        m_prompt->setText(QStringLiteral("A teszt kész: %1 jó, %2 hibás, %3 kihagyva.")
                              .arg(stepsWith(m_test.record(), StepResult::Passed))
                              .arg(stepsWith(m_test.record(), StepResult::Failed))
                              .arg(stepsWith(m_test.record(), StepResult::Skipped)));
        m_seen->clear();
    }
    applyWants();
    QList<StepResult> results;
    for (const TestStep& s : steps)
        results << s.result;
    if (results != m_written) {
        m_written = results;
        writeRecord();
        if (m_test.finished())
            writeReport();
    }
}

// Motors off outside their step; the bus clock of a bus step, and back as found after.
void GuidedTestWindow::applyWants()
{
    if (!m_line.extendedAdapter())
        return;
    const MotorState motors = m_test.wantedMotors().value_or(MotorState{});
    if ((m_facts.capabilities & kCanMotors) && m_motorsAsked != motors) {
        m_motorsAsked = motors;
        emit motorsRequested(motors);
    }
    const std::optional<BusClock> clock =
        m_test.wantedClock() ? m_test.wantedClock() : m_foundClock;
    if (clock && (m_facts.capabilities & kCanBusClock) && m_clockAsked != clock) {
        m_clockAsked = clock;
        emit busClockRequested(*clock);
    } else if (m_test.wantedClock() && m_clockConfirmed == m_test.wantedClock()) {
        // Polls count for the clock once the adapter has said it runs at it.
        m_test.takeBusClock(*m_test.wantedClock());
    }
}

void GuidedTestWindow::writeRecord()
{
    if (m_recordPath.isEmpty() || !m_test.begun())
        return;
    if (!writeWhole(m_recordPath, recordJson(m_test.record())))
        m_status->setText(QStringLiteral("Nem írható: ") + m_recordPath);
}

bool GuidedTestWindow::writeReport()
{
    if (m_recordPath.isEmpty() || !m_test.begun())
        return false;
    writeRecord();
    QString base = m_recordPath;
    base.chop(5);
    const bool html =
        writeWhole(base + ".html", reportHtml(m_test.record(), FigureStyle::Svg).toUtf8());
    const bool pdf = writeReportPdf(m_test.record(), base + ".pdf");
    m_status->setText(html && pdf ? QStringLiteral("Jelentés: %1.html, %1.pdf").arg(base)
                                  : QStringLiteral("A jelentés nem írható: ") + base);
    return html && pdf;
}

void GuidedTestWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return finishStep();
    case Qt::Key_S:
        return skipStep();
    case Qt::Key_R:
        return repeatStep();
    case Qt::Key_B:
    case Qt::Key_Backspace:
        return backStep();
    case Qt::Key_I:
    case Qt::Key_Y:
        return felt(true);
    case Qt::Key_N:
        return felt(false);
    case Qt::Key_P:
        writeReport();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void GuidedTestWindow::closeEvent(QCloseEvent* event)
{
    // Closed mid-test, nothing keeps running: the motors stop, the clock goes back.
    writeRecord();
    if (m_line.extendedAdapter()) {
        if (m_motorsAsked && *m_motorsAsked != MotorState{})
            emit motorsRequested({});
        if (m_foundClock && m_clockAsked != m_foundClock)
            emit busClockRequested(*m_foundClock);
    }
    m_motorsAsked.reset();
    m_clockAsked = m_foundClock;
    event->accept();
}
