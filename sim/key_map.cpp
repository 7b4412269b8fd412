// SPDX-License-Identifier: MIT
#include "key_map.h"

#include "report_text.h"

#include <QStringList>

#include <array>

namespace
{

constexpr char kEscape = '\x1b';

struct ButtonKey {
    PadButton button;
    const char* key;
    const char* label;
};

const std::array<ButtonKey, kPadButtonCount> kButtonKeys = {{
    {PadButton::Up, "\x1b[A", "Up arrow"},
    {PadButton::Down, "\x1b[B", "Down arrow"},
    {PadButton::Right, "\x1b[C", "Right arrow"},
    {PadButton::Left, "\x1b[D", "Left arrow"},
    {PadButton::Triangle, "t", "t"},
    {PadButton::Circle, "o", "o"},
    {PadButton::Cross, "x", "x"},
    {PadButton::Square, "q", "q"},
    {PadButton::Select, "v", "v"},
    {PadButton::Start, "b", "b"},
    {PadButton::L1, "1", "1"},
    {PadButton::L2, "2", "2"},
    {PadButton::R1, "9", "9"},
    {PadButton::R2, "0", "0"},
    {PadButton::L3, "f", "f"},
    {PadButton::R3, "h", "h"},
}};

struct AxisKey {
    char key;
    Axis axis;
    int delta;
};

const std::array<AxisKey, 8> kAxisKeys = {{
    {'w', Axis::LeftY, -kStickStep},
    {'s', Axis::LeftY, kStickStep},
    {'a', Axis::LeftX, -kStickStep},
    {'d', Axis::LeftX, kStickStep},
    {'i', Axis::RightY, -kStickStep},
    {'k', Axis::RightY, kStickStep},
    {'j', Axis::RightX, -kStickStep},
    {'l', Axis::RightX, kStickStep},
}};

} // namespace

QList<QByteArray> KeyDecoder::feed(const QByteArray& bytes)
{
    m_pending += bytes;
    QList<QByteArray> keys;
    qsizetype at = 0;
    while (at < m_pending.size()) {
        if (m_pending[at] != kEscape) {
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

QByteArray keyForButton(PadButton button)
{
    for (const ButtonKey& entry : kButtonKeys) {
        if (entry.button == button)
            return entry.key;
    }
    return {};
}

std::optional<PadButton> buttonForKey(const QByteArray& key)
{
    for (const ButtonKey& entry : kButtonKeys) {
        if (key == entry.key)
            return entry.button;
    }
    return std::nullopt;
}

KeyEffect applyKey(QByteArray& report, const QByteArray& key, const QByteArray& initialReport)
{
    if (const std::optional<PadButton> button = buttonForKey(key)) {
        toggleButton(report, *button);
        return KeyEffect::Changed;
    }
    if (key.size() != 1)
        return KeyEffect::None;
    const char c = key[0];
    for (const AxisKey& entry : kAxisKeys) {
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
    for (const ButtonKey& entry : kButtonKeys) {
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
                .arg(kStickStep);
    return text;
}

QString statusLine(const QByteArray& report)
{
    QStringList pressed;
    for (int i = 0; i < kPadButtonCount; ++i) {
        if (isPressed(report, PadButton(i)))
            pressed.append(QString::fromLatin1(buttonName(PadButton(i))));
    }
    return QStringLiteral("report %1%2%3")
        .arg(formatReport(report), pressed.isEmpty() ? "" : "  pressed: ", pressed.join(u' '));
}
