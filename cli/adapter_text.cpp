// SPDX-License-Identifier: MIT
#include "adapter_text.h"

#include "adapter_answers.h"
#include "counted.h"
#include "stick_stats.h"

#include <QByteArrayList>

#include <cmath>

namespace
{

QByteArray hex(std::uint8_t value)
{
    return "0x" + QByteArray::number(value, 16).rightJustified(2, '0').toUpper();
}

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

QByteArray percent(double share)
{
    return number(std::lround(share * 100)) + " %";
}

QByteArray clockList(std::uint8_t clocks)
{
    QByteArrayList names;
    for (int k = 0; k < kBusClockCount; ++k) {
        if (clocks & (1 << k))
            names << busClockName(static_cast<BusClock>(k));
    }
    return names.isEmpty() ? QByteArray("none") : names.join(", ");
}

// The six counts on two lines, the second under the first's numbers: within 80 columns.
QByteArray countsText(const BusCounters& c)
{
    return counted(c.exchanges, "exchange", "exchanges") + ", " + number(c.noAck) + " no ACK, " +
           number(c.allFF) + " no pad, " + number(c.bad5A) + " wrong 0x5A,\n          " +
           number(c.padGone) + " pad gone, " + number(c.padBack) + " pad back\n";
}

} // namespace

const char* padKindName(PadKind kind)
{
    return padKindRow(kind).name;
}

const char* padModeName(PadMode mode)
{
    switch (mode) {
    case PadMode::Digital:
        return "digital";
    case PadMode::Analog:
        return "analog";
    case PadMode::AnalogLocked:
        return "analog, Analog button locked";
    }
    return "?";
}

QByteArray seedAdapterLine(const QString& port)
{
    return port.toLocal8Bit() + ": the adapter answers only the 8-byte poll\n";
}

QByteArray signatureText(const QString& port, const AdapterSignature& signature)
{
    static constexpr struct {
        std::uint8_t bit;
        const char* name;
    } kCapabilities[] = {{kCanFullPoll, "full poll"}, {kCanPadInfo, "pad info"},
                         {kCanMode, "mode"},          {kCanMotors, "motors"},
                         {kCanBusClock, "bus clock"}, {kCanCounters, "counters"}};
    QByteArrayList can;
    for (const auto& c : kCapabilities) {
        if (signature.capabilities & c.bit)
            can << c.name;
    }
    return port.toLocal8Bit() + ": psxpad adapter, protocol " + number(signature.version) + '\n' +
           "commands: " + (can.isEmpty() ? QByteArray("none") : can.join(", ")) + '\n' +
           "bus clocks: " + clockList(signature.clocks) + "; now " + busClockName(signature.clock) +
           '\n';
}

QByteArray padInfoText(const PadInfo& info)
{
    QByteArray pad = QByteArray("pad: ") + padKindName(info.kind());
    if (info.kind() != PadKind::None) {
        pad += QByteArray(", ") + padIdMeaning(info.id) + " (ID " + hex(info.id) + ')';
        if (info.led != 0xff)
            pad += info.led == 0x01 ? ", LED on" : ", LED off";
    }
    return pad + "\nthe adapter sets: " + padModeName(info.mode) +
           (info.pressure ? ", pressure on\n" : ", pressure off\n");
}

QByteArray padIdLine(std::uint8_t id)
{
    if (id == 0xff)
        return "pad: no pad\n";
    return QByteArray("pad: ") + padIdMeaning(id) + " (ID " + hex(id) + ")\n";
}

QByteArray noPressureLine(const QString& port, const std::optional<PadInfo>& info, std::uint8_t id)
{
    // The kind comes from the pad's own answer about itself, which only holds for the pad that
    // gave it: another one plugged in since is known by its ID alone.
    const bool known = info && info->id == id && info->kind() != PadKind::None;
    QByteArray pad = known ? QByteArray("a ") + padKindName(info->kind()) + ", " : QByteArray();
    return port.toLocal8Bit() + ": no pressures: the pad is " + pad + padIdMeaning(id) + " (ID " +
           hex(id) + ")\n";
}

QByteArray countersLine(const BusCounters& c)
{
    return "counters: " + countsText(c);
}

QByteArray sweepLine(BusClock clock, int answered, int polls, const BusCounters& c)
{
    const double share = polls > 0 ? double(answered) / polls : 0.0;
    return QByteArray(busClockName(clock)).rightJustified(8) + ": " + number(answered) + " of " +
           number(polls) + " answered, " + percent(share) + "\n          " + countsText(c);
}

QByteArray stickText(const StickStats& stats)
{
    if (stats.answers() == 0)
        return "sticks: no answer from a pad in analog mode\n";
    QByteArray text;
    for (int a = 0; a < kStickAxisCount; ++a) {
        const auto axis = static_cast<StickAxis>(a);
        const AxisSummary s = stats.axis(axis);
        text += QByteArray(stickAxisName(axis)) + ": centre " + number(s.centre).rightJustified(3) +
                ", noise " + number(s.noise).rightJustified(3) + ", lowest " +
                number(s.lowest).rightJustified(3) + ", highest " +
                number(s.highest).rightJustified(3) + '\n';
    }
    for (Stick stick : {Stick::Right, Stick::Left}) {
        const double share = stats.gateReached(stick);
        text += QByteArray(stick == Stick::Right ? "right" : "left") + " stick: " + percent(share) +
                " of the round gate reached (" + number(std::lround(share * kGateSectorCount)) +
                " of " + number(kGateSectorCount) + " sectors of 10 degrees)\n";
    }
    return text;
}

QByteArray stickJson(const StickStats& stats)
{
    QByteArrayList axes;
    for (int a = 0; a < kStickAxisCount; ++a) {
        const auto axis = static_cast<StickAxis>(a);
        const AxisSummary s = stats.axis(axis);
        axes << '"' + QByteArray(stickAxisName(axis)).toLower() +
                    "\":{\"centre\":" + number(s.centre) + ",\"noise\":" + number(s.noise) +
                    ",\"lowest\":" + number(s.lowest) + ",\"highest\":" + number(s.highest) + '}';
    }
    const auto share = [&](Stick stick) {
        return QByteArray::number(stats.gateReached(stick), 'g', 3);
    };
    return "{\"sticks\":{\"answers\":" + number(stats.answers()) + ',' + axes.join(',') +
           ",\"gate\":{\"right\":" + share(Stick::Right) + ",\"left\":" + share(Stick::Left) +
           "}}}\n";
}
