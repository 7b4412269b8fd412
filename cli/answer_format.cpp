// SPDX-License-Identifier: MIT
#include "answer_format.h"

#include "adapter_answers.h"
#include "button_table.h"
#include "controller_state.h"
#include "kind_format.h"

namespace
{

// As wide as the longest answer, 8 times "255" and 7 commas, so that the names line up.
constexpr int kBytesColumn = 31;
constexpr int kTimeColumn = 8;
constexpr int kGap = 2;

struct ButtonCode {
    PadButton button;
    const char* code;
};
constexpr ButtonCode kButtonCodes[] = {
    {PadButton::Select, "Se"},   {PadButton::L3, "L3"},     {PadButton::R3, "R3"},
    {PadButton::Start, "St"},    {PadButton::Up, "Up"},     {PadButton::Right, "Rt"},
    {PadButton::Down, "Dn"},     {PadButton::Left, "Lt"},   {PadButton::L2, "L2"},
    {PadButton::R2, "R2"},       {PadButton::L1, "L1"},     {PadButton::R1, "R1"},
    {PadButton::Triangle, "Tr"}, {PadButton::Circle, "Ci"}, {PadButton::Cross, "Cr"},
    {PadButton::Square, "Sq"},
};

const char* codeOf(PadButton button)
{
    for (const ButtonCode& c : kButtonCodes) {
        if (c.button == button)
            return c.code;
    }
    return "??";
}

QByteArray seconds3(double seconds)
{
    return QByteArray::number(seconds, 'f', 3);
}

bool isPressed(const ControllerState& state, const ButtonRow& row, PressedBit pressed)
{
    return (state.*row.flag != 0) == (pressed == PressedBit::High);
}

QByteArrayList pressedCodes(const ControllerState& state, PressedBit pressed)
{
    QByteArrayList codes;
    for (const ButtonRow& row : kButtonTable) {
        if (isPressed(state, row, pressed))
            codes << QByteArray(codeOf(row.button));
    }
    return codes;
}

QByteArray pressuresText(const AnswerExtras& extras)
{
    if (!extras.pressures)
        return "p none";
    QByteArray text = "p ";
    for (std::size_t i = 0; i < extras.pressures->size(); ++i) {
        if (i > 0)
            text += ',';
        text += QByteArray::number((*extras.pressures)[i]);
    }
    return text;
}

} // namespace

QByteArrayList pressedButtonNames(const ControllerState& state, PressedBit pressed)
{
    QByteArrayList names;
    for (const ButtonRow& row : kButtonTable) {
        if (isPressed(state, row, pressed))
            names << QByteArray(row.name);
    }
    return names;
}

QByteArray answerLine(double seconds, const ControllerState& state, const AnswerExtras& extras)
{
    if (extras.reading) {
        QByteArray tail;
        if (extras.withPressures)
            tail += QByteArray(kGap, ' ') + pressuresText(extras);
        if (extras.damage)
            tail += QByteArray(kGap, ' ') + "damaged: " + extras.damage;
        const QByteArray time =
            seconds3(seconds).rightJustified(kTimeColumn) + QByteArray(kGap, ' ');
        const int room = kLineColumns - int(time.size()) - int(tail.size());
        return time + kindText(*extras.reading, room) + tail + '\n';
    }
    if (extras.damage) {
        AnswerExtras clean = extras;
        clean.damage = nullptr;
        QByteArray line = answerLine(seconds, state, clean);
        line.chop(1);
        return line + QByteArray(kGap, ' ') + "damaged: " + extras.damage + '\n';
    }
    QByteArray line = seconds3(seconds).rightJustified(kTimeColumn) + QByteArray(kGap, ' ');
    QByteArray bytes = answerBytesText(state);
    if (extras.withPressures)
        bytes += QByteArray(kGap, ' ') + pressuresText(extras);
    const QByteArrayList names = pressedButtonNames(state, extras.pressed);
    if (names.isEmpty())
        return line + bytes + '\n';

    const QByteArray aligned = bytes.leftJustified(kBytesColumn) + QByteArray(kGap, ' ');
    const QByteArray spelled = names.join(' ');
    if (extras.withPressures || line.size() + aligned.size() + spelled.size() <= kLineColumns)
        return line + aligned + spelled + '\n';
    // Many buttons at once: the codes, and the bytes unpadded if even they need the room. Only
    // a pad pressed in opposite directions at once needs the codes run together.
    const QByteArrayList codes = pressedCodes(state, extras.pressed);
    const QByteArray spaced = codes.join(' ');
    for (const QByteArray& head : {aligned, bytes + QByteArray(kGap, ' ')}) {
        if (line.size() + head.size() + spaced.size() <= kLineColumns)
            return line + head + spaced + '\n';
    }
    return line + bytes + QByteArray(kGap, ' ') + codes.join() + '\n';
}

QByteArray answerJson(double seconds, const ControllerState& state, const AnswerExtras& extras)
{
    QByteArrayList quoted;
    for (const QByteArray& name : pressedButtonNames(state, extras.pressed))
        quoted << '"' + name + '"';
    const auto n = [](std::uint8_t value) {
        return QByteArray::number(value);
    };
    QByteArray json = "{\"time\":" + seconds3(seconds) + ",\"bytes\":[" + answerBytesText(state) +
                      "],\"id\":" + n(state.psxid) + ",\"status\":" + n(state.psxstatus) +
                      ",\"buttons\":[" + quoted.join(',') +
                      "],\"axes\":{\"lx\":" + n(state.ljoyLR) + ",\"ly\":" + n(state.ljoyUD) +
                      ",\"rx\":" + n(state.rjoyLR) + ",\"ry\":" + n(state.rjoyUD) + '}';
    if (extras.withPressures) {
        if (!extras.pressures) {
            json += ",\"pressure\":null";
        } else {
            QByteArrayList fields;
            for (int i = 0; i < kPressureCount; ++i)
                fields << '"' + QByteArray(pressureButtonName(static_cast<PressureButton>(i))) +
                              "\":" + n((*extras.pressures)[std::size_t(i)]);
            json += ",\"pressure\":{" + fields.join(',') + '}';
        }
    }
    if (extras.damage)
        json += ",\"damage\":\"" + QByteArray(extras.damage) + '"';
    if (extras.reading)
        json += ',' + kindJson(*extras.reading);
    return json + "}\n";
}
