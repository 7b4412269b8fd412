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

namespace
{
// The slot's letter and the kind, each followed by the gap; nothing for a seed adapter's line.
QByteArray slotAndKind(const AnswerExtras& extras, bool withKind)
{
    QByteArray text;
    if (extras.slot)
        text += QByteArray(1, extras.slot) + QByteArray(kGap, ' ');
    if (withKind && extras.kind)
        text += QByteArray(extras.kind) + QByteArray(kGap, ' ');
    return text;
}

QByteArray lineStart(double seconds)
{
    return seconds3(seconds).rightJustified(kTimeColumn) + QByteArray(kGap, ' ');
}

} // namespace

QByteArray emptySlotLine(double seconds, char slot, const char* what)
{
    return lineStart(seconds) + QByteArray(1, slot) + QByteArray(kGap, ' ') + what + '\n';
}

QByteArray slotsJson(double seconds, const QByteArrayList& entries)
{
    QByteArrayList objects;
    for (const QByteArray& entry : entries)
        objects << '{' + entry + '}';
    return "{\"time\":" + seconds3(seconds) + ",\"slots\":[" + objects.join(',') + "]}\n";
}

namespace
{
// The codes run together, as many as fit in room, the rest counted as "+N".
QByteArray codesWithin(const QByteArrayList& codes, int room)
{
    QByteArray text;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QByteArray rest = "+" + QByteArray::number(codes.size() - i);
        const bool last = i + 1 == codes.size();
        if (text.size() + codes[i].size() + (last ? 0 : rest.size()) > room)
            return text + rest;
        text += codes[i];
    }
    return text;
}
} // namespace

QByteArray answerLine(double seconds, const ControllerState& state, const AnswerExtras& extras)
{
    if (extras.reading) {
        QByteArray tail;
        if (extras.withPressures)
            tail += QByteArray(kGap, ' ') + pressuresText(extras);
        if (extras.damage)
            tail += QByteArray(kGap, ' ') + "damaged: " + extras.damage;
        const QByteArray time = lineStart(seconds) + slotAndKind(extras, false);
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
    QByteArray line = lineStart(seconds) + slotAndKind(extras, true);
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
    const QByteArray head = line + bytes + QByteArray(kGap, ' ');
    return head + codesWithin(codes, kLineColumns - int(head.size())) + '\n';
}

QByteArray answerJson(double seconds, const ControllerState& state, const AnswerExtras& extras)
{
    return "{\"time\":" + seconds3(seconds) + ',' + answerJsonMembers(state, extras) + "}\n";
}

QByteArray answerJsonMembers(const ControllerState& state, const AnswerExtras& extras)
{
    QByteArrayList quoted;
    for (const QByteArray& name : pressedButtonNames(state, extras.pressed))
        quoted << '"' + name + '"';
    const auto n = [](std::uint8_t value) {
        return QByteArray::number(value);
    };
    QByteArray json;
    if (extras.slot)
        json += "\"slot\":\"" + QByteArray(1, extras.slot) + "\",";
    // With --fields the reading names the kind, in the same member.
    if (extras.kind && !extras.reading)
        json += "\"kind\":\"" + QByteArray(extras.kind) + "\",";
    json += "\"bytes\":[" + answerBytesText(state) + "],\"id\":" + n(state.psxid) +
            ",\"status\":" + n(state.psxstatus) + ",\"buttons\":[" + quoted.join(',') +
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
    return json;
}
