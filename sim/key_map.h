// SPDX-License-Identifier: MIT
#pragma once

#include "report_editor.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Splits terminal input into keys: one byte each, except the escape sequences of the arrow keys
// (ESC [ A..D and ESC O A..D), which may arrive over several reads.
class KeyDecoder
{
public:
    QList<QByteArray> feed(const QByteArray& bytes);

private:
    QByteArray m_pending;
};

enum class KeyEffect { None, Changed, Quit };

// The key that toggles a button, as the decoder delivers it.
QByteArray keyForButton(Button button);
std::optional<Button> buttonForKey(const QByteArray& key);

// A terminal gives no key-up events, so a button key toggles between pressed and released.
KeyEffect applyKey(QByteArray& report, const QByteArray& key, const QByteArray& initialReport);

// "report B1,...,B8  pressed: ...", shown after a key changed the report.
QString statusLine(const QByteArray& report);

// One line per key, for --help.
QString keyHelpText();

inline constexpr int stickStep = 16;
