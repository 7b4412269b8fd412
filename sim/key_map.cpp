// SPDX-License-Identifier: MIT
#include "key_map.h"

#include "report_text.h"

#include <QStringList>

#include <array>

namespace
{

constexpr char escape = '\x1b';

struct ButtonKey {
    Button button;
    const char* key;
    const char* label;
};

const std::array<ButtonKey, buttonCount> buttonKeys = {{
    {Button::Up, "\x1b[A", "Up arrow"},
    {Button::Down, "\x1b[B", "Down arrow"},
    {Button::Right, "\x1b[C", "Right arrow"},
    {Button::Left, "\x1b[D", "Left arrow"},
    {Button::Triangle, "t", "t"},
    {Button::Circle, "o", "o"},
    {Button::Cross, "x", "x"},
    {Button::Square, "q", "q"},
    {Button::Select, "v", "v"},
    {Button::Start, "b", "b"},
    {Button::L1, "1", "1"},
    {Button::L2, "2", "2"},
    {Button::R1, "9", "9"},
    {Button::R2, "0", "0"},
    {Button::L3, "f", "f"},
    {Button::R3, "h", "h"},
}};

struct AxisKey {
    char key;
    Axis axis;
    int delta;
};

const std::array<AxisKey, 8> axisKeys = {{
    {'w', Axis::LeftY, -stickStep},
    {'s', Axis::LeftY, stickStep},
    {'a', Axis::LeftX, -stickStep},
    {'d', Axis::LeftX, stickStep},
    {'i', Axis::RightY, -stickStep},
    {'k', Axis::RightY, stickStep},
    {'j', Axis::RightX, -stickStep},
    {'l', Axis::RightX, stickStep},
}};

} // namespace

QList<QByteArray> KeyDecoder::feed(const QByteArray& bytes)
{
    m_pending += bytes;
    QList<QByteArray> keys;
    qsizetype at = 0;
    while (at < m_pending.size()) {
        if (m_pending[at] != escape) {
            keys.append(m_pending.mid(at, 1));
            ++at;
            continue;
        }
        if (at + 1 >= m_pending.size())
            break;
        const char second = m_pending[at + 1];
        if (second != '[' && second != 'O') {
            keys.append(m_pending.mid(at, 1));
            ++at;
            continue;
        }
        if (at + 2 >= m_pending.size())
            break;
        // Both forms of an arrow key mean the same key.
        keys.append(QByteArray("\x1b[") + m_pending[at + 2]);
        at += 3;
    }
    m_pending.remove(0, at);
    return keys;
}

QByteArray keyForButton(Button button)
{
    for (const ButtonKey& entry : buttonKeys) {
        if (entry.button == button)
            return entry.key;
    }
    return {};
}

std::optional<Button> buttonForKey(const QByteArray& key)
{
    for (const ButtonKey& entry : buttonKeys) {
        if (key == entry.key)
            return entry.button;
    }
    return std::nullopt;
}

KeyEffect applyKey(QByteArray& report, const QByteArray& key, const QByteArray& initialReport)
{
    if (const std::optional<Button> button = buttonForKey(key)) {
        toggleButton(report, *button);
        return KeyEffect::Changed;
    }
    if (key.size() != 1)
        return KeyEffect::None;
    const char c = key[0];
    for (const AxisKey& entry : axisKeys) {
        if (c == entry.key) {
            moveAxis(report, entry.axis, entry.delta);
            return KeyEffect::Changed;
        }
    }
    switch (c) {
    case ' ':
        releaseAllButtons(report);
        return KeyEffect::Changed;
    case 'c':
        centreSticks(report);
        return KeyEffect::Changed;
    case 'r':
        report = initialReport;
        return KeyEffect::Changed;
    case '\x04':
        return KeyEffect::Quit;
    default:
        return KeyEffect::None;
    }
}

QString keyHelpText()
{
    QString text = QStringLiteral("Keys (when stdin is a terminal; a button key toggles press and "
                                  "release):\n");
    for (const ButtonKey& entry : buttonKeys) {
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(entry.label), -11)
                    .arg(QString::fromLatin1(buttonName(entry.button)));
    }
    text += QStringLiteral("  w a s d      left stick up, left, down, right (steps of %1)\n"
                           "  i j k l      right stick up, left, down, right\n"
                           "  c            centre both sticks\n"
                           "  space        release all buttons\n"
                           "  r            back to the starting report\n"
                           "  Ctrl-C, Ctrl-D  quit\n")
                .arg(stickStep);
    return text;
}

QString statusLine(const QByteArray& report)
{
    QStringList pressed;
    for (int i = 0; i < buttonCount; ++i) {
        if (isPressed(report, Button(i)))
            pressed.append(QString::fromLatin1(buttonName(Button(i))));
    }
    return QStringLiteral("report %1%2%3")
        .arg(formatReport(report), pressed.isEmpty() ? "" : "  pressed: ", pressed.join(u' '));
}
