// SPDX-License-Identifier: MIT
// Writes the documentation's picture of the pad window: the window as it shows a DualShock 2
// after a short session, fed with answers as the adapter frames them, through the protocol's
// decoders.
//   psxpad-pad-window-picture pad.png

#include "Unit3.h"
#include "adapter_answers.h"
#include "adapter_frame_reader.h"

#include <QApplication>
#include <QImage>
#include <QTextStream>

#include <cmath>
#include <numbers>
#include <optional>

namespace
{

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A full poll's answer as the line brings it: a clean exchange with a DualShock 2 in pressure
// mode, the sticks at the given places, the pressures Right first.
std::optional<FullPoll> poll(int lx, int ly, int rx, int ry, const QList<int>& pressures)
{
    QByteArray payload = bytesOf({0, 0x79, 0x5a, 0xff, 0xff, rx, ry, lx, ly});
    for (int i = 0; i < kPressureCount; ++i)
        payload.append(char(pressures.value(i)));
    AdapterFrameReader reader;
    reader.append(adapterFrameBytes({std::uint8_t(AdapterCommand::FullPoll), payload}));
    const std::optional<AdapterFrame> frame = reader.next();
    return frame ? decodeFullPoll(*frame) : std::nullopt;
}

// Round the gate; the right stick has a worn spring and stops short up and to the right.
void sweepSticks(TForm3& form)
{
    for (int degrees = 0; degrees < 360; degrees += 3) {
        const double a = degrees * std::numbers::pi / 180;
        const double worn = degrees >= 30 && degrees < 70 ? 0.7 : 1.0;
        const auto at = [a](double r, double (*f)(double)) {
            return int(std::lround(128 + 127 * r * f(a)));
        };
        const int lx = at(1.0, std::cos);
        const int ly = 256 - at(1.0, std::sin);
        const int rx = at(worn, std::cos);
        const int ry = 256 - at(worn, std::sin);
        if (const auto answer = poll(std::min(lx, 255), std::min(ly, 255), std::min(rx, 255),
                                     std::min(ry, 255), {}))
            form.showFullPoll(*answer);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: psxpad-pad-window-picture OUT.png\n";
        return 2;
    }
    TForm3 form;
    form.show();
    form.showSignature({1, 0x3f, 0x0e, BusClock::Khz125});
    form.showPadInfo(
        *decodePadInfo({std::uint8_t(AdapterCommand::PadInfo), bytesOf({0x79, 0x03, 0x01, 2, 1})}));
    // At rest, then round the gates, then a few presses: Cross fully home, Circle firm, R2 a
    // light touch, Square a contact that jumps from soft to hard.
    for (int i = 0; i < 30; ++i)
        if (const auto answer = poll(0x80 + i % 3 - 1, 0x7f + i % 2, 0x80, 0x81 - i % 3, {}))
            form.showFullPoll(*answer);
    sweepSticks(form);
    const QList<QList<int>> presses = {
        {0, 0, 0, 0, 0, 0x20, 0x30, 0x12, 0, 0, 0, 0x06},
        {0, 0, 0, 0, 0, 0x60, 0xa0, 0xff, 0, 0, 0, 0x18},
        {0, 0, 0, 0, 0, 0x60, 0xff, 0x00, 0, 0, 0, 0x18},
    };
    for (const QList<int>& pressures : presses)
        if (const auto answer = poll(0x84, 0x7c, 0x80, 0x80, pressures))
            form.showFullPoll(*answer);
    form.showMotors({true, 0x90});
    form.showCounters({18342, 0, 41, 0, 1, 1});
    QCoreApplication::processEvents();

    if (!form.grab().toImage().save(QString::fromLocal8Bit(argv[1]))) {
        err << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
