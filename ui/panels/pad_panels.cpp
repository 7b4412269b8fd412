// SPDX-License-Identifier: MIT
#include "pad_panels.h"

#include "dance_mat_panel.h"
#include "dial_panel.h"
#include "fields_panel.h"
#include "guitar_panel.h"
#include "mouse_trail_panel.h"
#include "raw_answer_panel.h"
#include "steering_panel.h"

namespace
{
KindPanel* named(KindPanel* panel, const char* name)
{
    panel->setObjectName(QLatin1String(name));
    return panel;
}
} // namespace

KindPanel* makeKindPanel(PadPanel part, QWidget* parent)
{
    switch (part) {
    case PadPanel::Controller:
    case PadPanel::Pressures:
    case PadPanel::Motors:
    case PadPanel::Sticks:
    case PadPanel::Bus:
        return nullptr;
    case PadPanel::Steering:
        return named(new SteeringPanel(parent), "steeringPanel");
    case PadPanel::Dial:
        return named(new DialPanel(parent), "dialPanel");
    case PadPanel::MouseTrail:
        return named(new MouseTrailPanel(parent), "mouseTrailPanel");
    case PadPanel::DanceArrows:
        return named(new DanceMatPanel(parent), "danceMatPanel");
    case PadPanel::GuitarFrets:
        return named(new GuitarPanel(parent), "guitarPanel");
    case PadPanel::ButtonsAndFields:
        return named(new FieldsPanel(QStringLiteral("Gombok és mezők"), {}, parent), "fieldsPanel");
    case PadPanel::LightGun:
        return named(
            new FieldsPanel(
                QStringLiteral("Fénypisztoly"),
                QStringLiteral(
                    "A célzás csak katódsugaras (CRT) képernyőn próbálható ki: a pisztoly a "
                    "képernyő fényéből méri a helyét. Nélküle a GunCon „nincs fény” választ ad "
                    "(x 1, y 10), a Konami pisztoly pedig helyet nem is küld. A gombok és a "
                    "ravasz bárhol kipróbálhatók."),
                parent),
            "lightGunPanel");
    case PadPanel::RawAnswer:
        return named(new RawAnswerPanel(parent), "rawAnswerPanel");
    }
    return nullptr;
}
