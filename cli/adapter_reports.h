// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class AdapterConversation;

// The reports that ask the adapter and end: each writes its lines and returns the exit code.
using ReportOutput = std::function<void(const QByteArray&)>;

// --info: the adapter's signature, or that it answers only the poll; the pad; the counters.
// 1 when nothing answers.
int reportInfo(AdapterConversation& adapter, const QString& port, const ReportOutput& out,
               const ReportOutput& notes);
// --sweep: full polls at each bus clock the adapter can set. 0 when the highest one answered
// every poll.
int reportSweep(AdapterConversation& adapter, const QString& port, const ReportOutput& out,
                const ReportOutput& notes);

inline constexpr int kSweepPolls = 50;
