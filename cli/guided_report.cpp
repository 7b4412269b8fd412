// SPDX-License-Identifier: MIT
#include "guided_report.h"

#include "adapter_answers.h"
#include "adapter_requests.h"
#include "adapter_text.h"
#include "stdin_lines.h"
#include "step_text.h"
#include "test_prompts.h"

#include <algorithm>

GuidedReport::GuidedReport(const CliOptions& options, Output out)
    : m_options(options), m_out(std::move(out)), m_test(options.activeHigh)
{
    if (!options.reportPath.isEmpty())
        m_files.emplace(options.reportPath);
    m_timer.setInterval(options.intervalMs);
    m_timer.callOnTimeout([this] { tick(); });
    QObject::connect(&StdinLines::start(), &StdinLines::line, &m_timer,
                     [this](const QString& line) { key(line); });
}

void GuidedReport::found(AdapterRun& run, const AdapterSignature& signature)
{
    m_run = &run;
    m_facts = {true, signature.version, signature.capabilities, signature.clocks};
    m_clock = signature.clock;
    // What the session asks right after discovery goes first.
    m_phase = Phase::Settling;
    m_stepDone = true;
    m_timer.start();
}

void GuidedReport::seedOnly(AdapterRun& run)
{
    m_run = &run;
    m_facts = {};
    m_out("psxpad-cli: " + seedAdapterLine(run.port()) +
          "psxpad-cli: buttons and sticks from its 8 bytes; pressure, motors and the bus are not "
          "measurable with it\n");
    m_timer.start();
}

void GuidedReport::tick()
{
    if (!m_run || m_ended)
        return;
    if (!m_facts.extended) {
        seedTick();
        return;
    }
    m_pollDue = true;
    if (m_run->session().underWay() == 0)
        next();
}

void GuidedReport::seedTick()
{
    if (m_seedOut)
        return;
    m_seedOut = true;
    m_run->askSeedPoll([this](const QByteArray& bytes) {
        m_seedOut = false;
        if (bytes.size() != kAnswerSize || m_ended)
            return;
        const ControllerState state = decodeAnswer(bytes);
        if (!m_test.begun()) {
            PadInfo info;
            info.id = state.psxid;
            padInfoDone(info);
        }
        if (m_test.begun()) {
            m_test.takeAnswer(state);
            changed();
        }
    });
}

void GuidedReport::idle(AdapterRun&)
{
    if (m_stepDone)
        next();
}

void GuidedReport::send(const QByteArray& request)
{
    m_stepDone = false;
    if (m_run->session().sendNow(m_run->channel(), request, m_run->nowMs()) == 0)
        m_run->finish(1);
}

// One request at a time, each once the line is free: a version-1 adapter's answers are told
// apart by their order alone.
void GuidedReport::next()
{
    if (m_ended || !m_stepDone)
        return;
    switch (m_phase) {
    case Phase::Settling:
        m_phase = Phase::PadInfo;
        return send(adapterRequest(AdapterCommand::PadInfo));
    case Phase::PadInfo:
    case Phase::Mode:
        return;
    case Phase::Testing:
        break;
    }
    // Motors off outside their step, whichever way it ended.
    const MotorState wanted = m_test.wantedMotors().value_or(MotorState{});
    if ((m_facts.capabilities & kCanMotors) && m_motors != wanted) {
        m_motors = wanted;
        return send(motorsRequest(wanted));
    }
    if (const auto clock = m_test.wantedClock()) {
        if (m_clock != clock) {
            m_clock = clock;
            return send(busClockRequest(*clock));
        }
        m_test.takeBusClock(*clock); // already at it
    }
    // A bus step polls as fast as the adapter answers, as the sweep does; the others at the
    // interval, as the window does.
    if (m_test.wantedClock() || m_pollDue) {
        m_pollDue = false;
        m_stepDone = false;
        if (m_run->pollForReport() != AdapterSession::PollOutcome::Written)
            m_stepDone = true;
    }
}

void GuidedReport::requestDone(AdapterRun&, const AdapterExchange& exchange)
{
    const auto command = static_cast<AdapterCommand>(exchange.command);
    const bool ours = !m_stepDone;
    switch (command) {
    case AdapterCommand::PadInfo:
        if (m_phase == Phase::PadInfo && ours) {
            m_stepDone = true;
            padInfoDone(exchange.frame ? decodePadInfo(*exchange.frame) : std::nullopt);
        }
        return;
    case AdapterCommand::Mode:
        if (m_phase == Phase::Mode && ours) {
            m_stepDone = true;
            m_phase = Phase::Testing;
            if (exchange.missing())
                m_run->note("psxpad-cli: " + m_run->port().toLocal8Bit() +
                            ": no answer to the mode request\n");
        }
        return;
    case AdapterCommand::Motors:
        if (ours) {
            m_stepDone = true;
            const auto motors = exchange.frame ? decodeMotors(*exchange.frame) : std::nullopt;
            m_motors = motors; // asked again when it is not what the step wants
            if (motors)
                m_test.takeMotors(*motors);
            changed();
        }
        return;
    case AdapterCommand::BusClock:
        if (ours) {
            m_stepDone = true;
            const auto set = exchange.frame ? decodeBusClock(*exchange.frame) : std::nullopt;
            m_clock = set ? std::optional(set->clock) : std::nullopt;
            if (set)
                m_test.takeBusClock(set->clock);
        }
        return;
    case AdapterCommand::FullPoll: {
        m_stepDone = true;
        if (m_phase != Phase::Testing)
            return;
        const auto poll = exchange.frame ? decodeFullPoll(*exchange.frame) : std::nullopt;
        if (poll)
            m_test.takeFullPoll(*poll);
        else
            m_test.takeMissingPoll();
        changed();
        return;
    }
    default:
        return;
    }
}

void GuidedReport::padInfoDone(const std::optional<PadInfo>& info)
{
    PadKind kind = info ? info->kind() : PadKind::None;
    if (kind != PadKind::None && !m_options.kindKey.isEmpty()) {
        // A kind that answers as another is taken as named when it answers as this pad does.
        const PadKindRow* named = padKindNamed(m_options.kindKey.toLatin1());
        const std::vector<PadKind> may = kindsAnsweringAs(kind);
        if (named && std::find(may.begin(), may.end(), named->kind) != may.end())
            kind = named->kind;
        else if (named)
            m_out(QStringLiteral("the pad answers as a %1 (ID 0x%2), which a %3 does not: tested "
                                 "as a %1\n")
                      .arg(QLatin1String(recordKindName(kind)))
                      .arg(info->id, 2, 16, QLatin1Char('0'))
                      .arg(QLatin1String(named->name))
                      .toUtf8());
    }
    if (kind == PadKind::None) {
        if (!m_noPadSaid)
            m_out("no pad answers: plug one in\n");
        m_noPadSaid = true;
        m_phase = Phase::Settling; // asked again at the next tick
        return;
    }
    const PadKindRow& row = padKindRow(kind);
    if (m_facts.extended && (m_facts.capabilities & kCanMode) && row.configurable) {
        // Sticks need analog mode and the pressure steps the pressures; put back at the end.
        m_phase = Phase::Mode;
        send(modeRequest(PadMode::AnalogLocked, row.pressures));
    } else {
        m_phase = Phase::Testing;
    }
    begin(kind, info->id);
}

void GuidedReport::begin(PadKind kind, int id)
{
    if (m_files) {
        if (const auto kept = m_files->kept()) {
            m_test.restore(*kept);
            m_out(QStringLiteral("going on with %1\n").arg(m_files->jsonPath()).toUtf8());
        }
    }
    m_test.begin(kind, m_facts);
    m_test.record().port = m_run->port();
    m_test.record().padId = id;
    m_out(QStringLiteral("pad: %1, ID 0x%2; %3 steps\n")
              .arg(QLatin1String(recordKindName(kind)))
              .arg(id, 2, 16, QLatin1Char('0'))
              .arg(m_test.record().steps.size())
              .toUtf8());
    m_out(testKeysLine());
    changed();
    for (const QString& line : std::exchange(m_early, {}))
        key(line);
}

void GuidedReport::changed()
{
    const TestRecord& record = m_test.record();
    // On file before it is said: a line that tells of a step's end means the record has it.
    bool resultChanged = m_shownResults.size() != record.steps.size();
    m_shownResults.resize(record.steps.size(), StepResult::Pending);
    for (int i = 0; i < record.steps.size() && !resultChanged; ++i)
        resultChanged = record.steps[i].result != m_shownResults[i];
    if (resultChanged)
        writeRecord(false);
    for (int i = 0; i < record.steps.size(); ++i) {
        const TestStep& step = record.steps[i];
        if (step.result == m_shownResults[i])
            continue;
        m_shownResults[i] = step.result;
        if (step.result != StepResult::Pending && step.result != StepResult::NotMeasurable)
            m_out(("  " + stepTitle(step) + ": " + stepVerdictText(step) + "; " +
                   stepFiguresText(step) + '\n')
                      .toUtf8());
    }
    const TestStep* now = m_test.current();
    if (now && (m_test.currentIndex() != m_shownIndex || now->attempts != m_shownAttempts)) {
        m_out(stepPrompt(*now, m_test.currentIndex(), int(record.steps.size())));
        m_shownOthers = 0;
    }
    if (now && (now->figures.othersPressed & ~m_shownOthers)) {
        m_out(("  also pressed: " + buttonNames(now->figures.othersPressed, now->pad).join(' ') +
               '\n')
                  .toUtf8());
        m_shownOthers = now->figures.othersPressed;
    }
    // What a long step has seen so far, at most once a second: a stick being turned, a
    // pressure button being pressed.
    if (now && now->kind != StepKind::Button && now->kind != StepKind::Motor) {
        const QString seen = stepFiguresText(*now);
        if (seen != m_shownSeen && (!m_seenClock.isValid() || m_seenClock.hasExpired(1000))) {
            m_out(("  seen: " + seen + '\n').toUtf8());
            m_shownSeen = seen;
            m_seenClock.start();
        }
    }
    m_shownIndex = m_test.currentIndex();
    m_shownAttempts = now ? now->attempts : -1;
    if (m_test.finished())
        end();
}

void GuidedReport::key(const QString& line)
{
    if (m_ended)
        return;
    if (!m_test.begun()) {
        // Typed ahead, or a script's: taken in order once the pad is known.
        m_early.append(line);
        return;
    }
    if (line.startsWith(QLatin1String("serial "))) {
        m_test.record().serial = line.mid(7).trimmed();
        writeRecord(false);
        return;
    }
    if (line.startsWith(QLatin1String("note "))) {
        QString& note = m_test.record().note;
        note += (note.isEmpty() ? QString() : QStringLiteral("\n")) + line.mid(5).trimmed();
        writeRecord(false);
        return;
    }
    const QString k = line.toLower();
    if (k.isEmpty()) {
        m_test.finishStep();
    } else if (k == QLatin1String("s")) {
        m_test.skipStep();
    } else if (k == QLatin1String("r")) {
        m_test.repeatStep();
    } else if (k == QLatin1String("b")) {
        const auto& steps = m_test.record().steps;
        const int from = m_test.current() ? m_test.currentIndex() : int(steps.size());
        for (int i = from - 1; i >= 0; --i)
            if (steps[i].result != StepResult::NotMeasurable) {
                m_test.goTo(i);
                break;
            }
    } else if (k == QLatin1String("y") || k == QLatin1String("n")) {
        m_test.personFelt(k == QLatin1String("y"));
    } else if (k == QLatin1String("p")) {
        writeRecord(true);
        return;
    } else if (k == QLatin1String("q")) {
        end();
        return;
    } else {
        m_out(testKeysLine());
        return;
    }
    changed();
}

void GuidedReport::writeRecord(bool whole)
{
    if (!m_files || !m_test.begun())
        return;
    const QString port = m_run ? m_run->port() : QString();
    auto fail = [&](const QString& what) {
        m_out(QStringLiteral("psxpad-cli: %1\n").arg(what).toUtf8());
    };
    if (!m_files->writeJson(m_test.record()))
        fail(QStringLiteral("cannot write %1").arg(m_files->jsonPath()));
    if (!whole)
        return;
    if (!m_files->writeHtml(m_test.record()))
        fail(QStringLiteral("cannot write %1").arg(m_files->htmlPath()));
    if (const QString why = m_files->writePdf(); !why.isEmpty())
        fail(QStringLiteral("no %1: %2").arg(m_files->pdfPath(), why));
    else
        m_out(QStringLiteral("report: %1, %2, %3\n")
                  .arg(m_files->jsonPath(), m_files->htmlPath(), m_files->pdfPath())
                  .toUtf8());
}

void GuidedReport::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer.stop();
    const TestRecord& r = m_test.record();
    m_out(QStringLiteral("%1 passed, %2 failed, %3 skipped, %4 not measurable, %5 not done\n")
              .arg(stepsWith(r, StepResult::Passed))
              .arg(stepsWith(r, StepResult::Failed))
              .arg(stepsWith(r, StepResult::Skipped))
              .arg(stepsWith(r, StepResult::NotMeasurable))
              .arg(stepsWith(r, StepResult::Pending))
              .toUtf8());
    writeRecord(true);
    // A pad of which nothing could be measured has not passed either.
    const bool passed = m_test.begun() && stepsWith(r, StepResult::Failed) == 0 &&
                        stepsWith(r, StepResult::Pending) == 0 &&
                        stepsWith(r, StepResult::NotMeasurable) < r.steps.size();
    if (m_run)
        m_run->finish(passed ? 0 : 1);
}

void GuidedReport::interrupted(AdapterRun&)
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer.stop();
    writeRecord(true);
    if (m_files && m_test.begun())
        m_out(QStringLiteral("the record is kept in %1: the same --report goes on from it\n")
                  .arg(m_files->jsonPath())
                  .toUtf8());
}
