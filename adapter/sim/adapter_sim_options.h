// SPDX-License-Identifier: MIT
#pragma once

#include "pad_model.h"
#include "pad_options.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Everything psxpad-adapter-sim's command line can say: the board, its firmware, the pad in its
// socket and where the port is announced.
struct AdapterSimOptions {
    QString firmware;   // the ELF image to run; empty with erased
    QString bootLoader; // an Intel hex boot loader for the boot section; empty: none
    bool erased = false;
    QByteArray report; // the pad's starting buttons and sticks
    std::uint32_t clockHz = 16000000;
    PadKindChoice pad;
    FieldSet fields;                        // of the pad's kind
    std::optional<SlotKinds> multitapSlots; // a multitap instead of the pad
    // A pad plugged in by key (p, or A to D for a slot) is this kind: a pad swapped for another.
    std::optional<PadKind> replugKind;
    bool digitalOnly = false;
    PressureSet pressures;
    std::uint32_t maxBusClockHz = 0; // 0: the pad takes any bus clock
    PadModel::Fault fault = PadModel::Fault::None;
    std::optional<std::uint32_t> ackDelayUs; // after each byte's end; none: a quick pad's
    QString busLog; // every transaction on the pad's bus written there; empty: none
    QString name = QStringLiteral("psxpad-adapter0");
    QString folder; // empty: the usual folder of simulated ports
};

struct AdapterSimCommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    AdapterSimOptions options;
    // The help with Help, why the command line was refused with Refuse (naming the argument).
    QString text;
};

// arguments as main() gets them, the program's name first; defaultFirmware is the firmware run
// when none is named. Starts nothing and touches no file.
AdapterSimCommandLine parseAdapterSimOptions(const QStringList& arguments,
                                             const QString& defaultFirmware);
