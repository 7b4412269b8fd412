// SPDX-License-Identifier: MIT
// Writes the documentation's pictures of the pad window's panels of the kinds that have one, each
// after a few answers of its kind as the adapter frames them, read through the protocol's
// decoders: OUT/panel-KEY.png for the kind's key (panel-negcon.png ...).
//   psxpad-kind-panel-pictures OUT

#include "Unit3.h"
#include "adapter_answers.h"
#include "adapter_frame_reader.h"
#include "kind_panel.h"

#include <QApplication>
#include <QDir>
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
        out.append(char(v & 0xff));
    return out;
}

std::optional<AdapterFrame> framed(AdapterCommand command, const QByteArray& p)
{
    AdapterFrameReader reader;
    reader.append(adapterFrameBytes({std::uint8_t(command), p}));
    return reader.next();
}

// A clean exchange's answer, from the pad's ID on.
void answer(TForm3& form, const QByteArray& padBytes)
{
    if (const auto frame = framed(AdapterCommand::FullPoll, QByteArray(1, '\0') + padBytes))
        if (const auto poll = decodeFullPoll(*frame))
            form.showFullPoll(*poll);
}

// The pad's info as the adapter reports a pad without the status command.
void padInfo(TForm3& form, int id)
{
    if (const auto frame = framed(AdapterCommand::PadInfo, bytesOf({id, 0xff, 0xff, 2, 0})))
        if (const auto info = decodePadInfo(*frame))
            form.showPadInfo(*info);
}

struct Picture {
    PadPanel part;
    const char* key;
    QList<QByteArray> answers;
};

QList<QByteArray> mouseCircle()
{
    // Round twice, a little wider the second time, the left button held at the end.
    QList<QByteArray> answers;
    for (int step = 0; step < 72; ++step) {
        const double a = step * std::numbers::pi / 18;
        const double r = step < 36 ? 9 : 12;
        answers << bytesOf({0x12, 0x5a, 0xff, step == 71 ? 0xf4 : 0xfc,
                            int(std::lround(-r * std::sin(a))), int(std::lround(r * std::cos(a)))});
    }
    return answers;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: psxpad-kind-panel-pictures OUT\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QList<Picture> pictures = {
        {PadPanel::Steering,
         "negcon",
         {bytesOf({0x23, 0x5a, 0xff, 0xff, 0x80, 0, 0, 0}),
          bytesOf({0x23, 0x5a, 0xff, 0xdf, 0xc4, 0xd0, 0x5a, 0x1e})}},
        {PadPanel::Dial, "jogcon", {bytesOf({0xe3, 0x5a, 0xff, 0x7f, 0x28, 0x00, 0x02, 0x00})}},
        {PadPanel::MouseTrail, "mouse", mouseCircle()},
        {PadPanel::DanceArrows, "dance-mat", {bytesOf({0x41, 0x5a, 0x5f, 0xbf})}},
        {PadPanel::GuitarFrets,
         "guitar",
         {bytesOf({0x73, 0x5a, 0x3f, 0xed, 0xff, 0xff, 0xff, 0xb4})}},
        {PadPanel::ButtonsAndFields,
         "analog-joystick",
         {bytesOf({0x53, 0x5a, 0xfe, 0xff, 0x30, 0x90, 0xe0, 0x44})}},
        {PadPanel::LightGun, "guncon", {bytesOf({0x63, 0x5a, 0xff, 0xdf, 0xb1, 0x00, 0x3c, 0x00})}},
        {PadPanel::RawAnswer,
         "unknown",
         {bytesOf({0x96, 0x5a, 0xff, 0xfb, 0x00, 0x10, 0x7f, 0x80, 0x01, 0x00, 0x00, 0x00, 0xa5,
                   0x5a})}},
    };
    for (const Picture& picture : pictures) {
        TForm3 form;
        form.show();
        form.showSignature({3, 0x3f, 0x0e, BusClock::Khz125});
        padInfo(form, std::uint8_t(picture.answers.first()[0]));
        for (const QByteArray& padBytes : picture.answers)
            answer(form, padBytes);
        QCoreApplication::processEvents();
        KindPanel* panel = form.kindPanel(picture.part);
        const QString path =
            out.filePath(QStringLiteral("panel-%1.png").arg(QLatin1String(picture.key)));
        if (!panel || !panel->isVisible() || !panel->grab().toImage().save(path)) {
            err << "cannot draw or write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
