// SPDX-License-Identifier: MIT
#include "capture_vcd.h"

#include "adapter_answers.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// The lines in the file's order, with the one-character codes the changes name them by.
enum Line { Att, Clk, Cmd, Data, Ack, kLineCount };
constexpr const char* kLineNames[kLineCount] = {"ATT", "CLK", "CMD", "DATA", "ACK"};
constexpr char kLineCodes[kLineCount] = {'a', 'c', 'm', 'd', 'k'};

// Edges at least this many counts apart within a half clock period.
constexpr int kCountsPerHalfPeriod = 4;

struct Change {
    Line line;
    int value;
};

// Times in ns; later changes at the same time win.
class Timeline
{
public:
    void set(qint64 ns, Line line, int value) { m_changes[ns].push_back({line, value}); }
    // endNs: a last count with no change, so that a reader shows the lines idle up to it.
    QByteArray text(int unitNs, qint64 endNs) const
    {
        int state[kLineCount] = {1, 1, 1, 1, 1};
        QByteArray out = "#0\n$dumpvars\n";
        for (int line = 0; line < kLineCount; ++line)
            out += "1" + QByteArray(1, kLineCodes[line]) + '\n';
        out += "$end\n";
        for (const auto& [ns, changes] : m_changes) {
            int next[kLineCount];
            std::copy(std::begin(state), std::end(state), std::begin(next));
            for (const Change& change : changes)
                next[change.line] = change.value;
            QByteArray lines;
            for (int line = 0; line < kLineCount; ++line) {
                if (next[line] != state[line])
                    lines += QByteArray::number(next[line]) + kLineCodes[line] + '\n';
                state[line] = next[line];
            }
            if (!lines.isEmpty())
                out += '#' + QByteArray::number(ns / unitNs) + '\n' + lines;
        }
        return out + '#' + QByteArray::number(std::max(endNs, last()) / unitNs) + '\n';
    }
    qint64 last() const { return m_changes.empty() ? 0 : m_changes.rbegin()->first; }

private:
    std::map<qint64, std::vector<Change>> m_changes;
};

qint64 periodNs(BusClock clock)
{
    return 1000000000LL / busClockHz(clock);
}

QByteArray timescaleText(int unitNs)
{
    if (unitNs >= 1000)
        return QByteArray::number(unitNs / 1000) + "us";
    return QByteArray::number(unitNs) + "ns";
}

// Draws one exchange from `start`; returns when ATT rose.
qint64 drawExchange(Timeline& timeline, const BusCapture& capture, qint64 start)
{
    const qint64 period = periodNs(capture.clock);
    timeline.set(start, Att, 0);
    qint64 end = start;
    for (const CapturedByte& byte : capture.bytes) {
        // Never over the byte before, whatever the recorded start says.
        const qint64 begin = std::max(start + qint64(byte.startUs) * 1000, end);
        for (int bit = 0; bit < 8; ++bit) {
            const qint64 fall = begin + bit * period;
            timeline.set(fall, Clk, 0);
            timeline.set(fall, Cmd, (byte.command >> bit) & 1);
            timeline.set(fall, Data, (byte.data >> bit) & 1);
            timeline.set(fall + period / 2, Clk, 1);
        }
        end = begin + 8 * period;
        timeline.set(end, Data, 1);
        if (byte.ackUs) {
            const qint64 ack = end + qint64(*byte.ackUs) * 1000;
            timeline.set(ack, Ack, 0);
            timeline.set(ack + kDrawnAckUs * 1000, Ack, 1);
            end = std::max(end, ack + kDrawnAckUs * 1000);
        }
    }
    const qint64 release = std::max(start + qint64(capture.attLowUs) * 1000, end);
    timeline.set(release, Att, 1);
    return release;
}
} // namespace

int captureTimescaleNs(const QList<BusCapture>& exchanges)
{
    qint64 shortest = periodNs(BusClock::Khz62_5);
    for (const BusCapture& capture : exchanges)
        shortest = std::min(shortest, periodNs(capture.clock));
    // 1 us, 100 ns or 10 ns: the units a dump states its timescale in.
    for (int unit : {1000, 100, 10})
        if (shortest / 2 >= qint64(unit) * kCountsPerHalfPeriod)
            return unit;
    return 1;
}

QByteArray captureVcd(const QList<BusCapture>& exchanges)
{
    const int unit = captureTimescaleNs(exchanges);
    Timeline timeline;
    qint64 at = qint64(kExchangeGapUs) * 1000;
    for (const BusCapture& capture : exchanges)
        at = drawExchange(timeline, capture, at) + qint64(kExchangeGapUs) * 1000;

    QByteArray out;
    out += "$comment\n"
           "  psxpad bus capture of " +
           QByteArray::number(exchanges.size()) +
           " exchanges, as psxpad's adapter recorded them. Redrawn, not sampled: the bytes on "
           "CMD and DATA are the ones the adapter sent and read, clocked at the bus clock it had "
           "set (mode 3, least significant bit first); byte starts, ATT's rise and each ACK's "
           "fall are the adapter's own timings in microseconds; ACK is drawn " +
           QByteArray::number(kDrawnAckUs) + " us wide, and the exchanges " +
           QByteArray::number(kExchangeGapUs) + " us apart.\n$end\n";
    out += "$version psxpad $end\n";
    out += "$timescale " + timescaleText(unit) + " $end\n";
    out += "$scope module pad_bus $end\n";
    for (int line = 0; line < kLineCount; ++line)
        out +=
            "$var wire 1 " + QByteArray(1, kLineCodes[line]) + ' ' + kLineNames[line] + " $end\n";
    out += "$upscope $end\n$enddefinitions $end\n";
    out += timeline.text(unit, at);
    return out;
}
