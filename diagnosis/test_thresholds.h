// SPDX-License-Identifier: MIT
#pragma once

#include <array>

// Every limit by which a step of the guided test passes or fails, with where it comes from.
// docs/diagnosis.md quotes this table row by row, and a test holds the two together.
enum class Threshold {
    ButtonAnswersPressed,
    PressureBandsReached,
    PressureLightestAtMost,
    PressureHardestAtLeast,
    StickCentreOffAtMost,
    StickNoiseAtMost,
    StickLowestAtMost,
    StickHighestAtLeast,
    StickGateShareAtLeast,
    StickRestAnswersAtLeast,
    BusPollsPerClock,
    BusCleanShareAtLeast,
    FieldEndWithin,
    FieldRestWithin,
    FieldCountsEachWayAtLeast,
};
inline constexpr int kThresholdCount = 15;

struct ThresholdRow {
    Threshold threshold;
    const char* key; // as the JSON record and the document name it
    double value;
    const char* unit;
    const char* origin; // why this value, in a sentence
};

inline constexpr std::array<ThresholdRow, kThresholdCount> kThresholdTable{{
    {Threshold::ButtonAnswersPressed, "button_answers_pressed", 1, "answers",
     "one answer with the bit pressed and no other: each answer carries the bit whole, so a "
     "press held for one poll interval shows"},
    {Threshold::PressureBandsReached, "pressure_bands_reached", 3, "bands",
     "soft (01-2F), medium (30-FE) and hard (FF) in turn: a contact that jumps from soft to "
     "hard, or never leaves soft, is worn"},
    {Threshold::PressureLightestAtMost, "pressure_lightest_at_most", 0x2f, "value",
     "the top of the soft band (01-2F): a light touch that reads nothing and then more than "
     "this is a worn contact"},
    {Threshold::PressureHardestAtLeast, "pressure_hardest_at_least", 0xff, "value",
     "the hard band is FF alone: a contact pressed fully home reads FF"},
    {Threshold::StickCentreOffAtMost, "stick_centre_off_at_most", 16, "steps",
     "the stick figures' rest band (StickStats::kRestBand): a centre further from 128 than "
     "this is outside the band in which the stick counts as at rest"},
    {Threshold::StickNoiseAtMost, "stick_noise_at_most", 6, "steps",
     "a healthy potentiometer strays a few steps either way at rest; a worn one much further"},
    {Threshold::StickLowestAtMost, "stick_lowest_at_most", 16, "value",
     "a stick must come within the rest band of 0 on each axis"},
    {Threshold::StickHighestAtLeast, "stick_highest_at_least", 239, "value",
     "a stick must come within the rest band of 255 on each axis"},
    {Threshold::StickGateShareAtLeast, "stick_gate_share_at_least", 0.9, "share",
     "of the 36 sectors of 10 degrees, each reached at 90 % of the way to the edge: a dent of "
     "more than three sectors is a stick that does not reach its gate"},
    {Threshold::StickRestAnswersAtLeast, "stick_rest_answers_at_least", 26, "answers",
     "the noise at rest is judged on 10 readings at least, each by the 8 answers of the hold "
     "either side of it: 26 answers, 5 s at 200 ms"},
    {Threshold::BusPollsPerClock, "bus_polls_per_clock", 50, "polls",
     "as psxpad-cli --sweep polls at each clock"},
    {Threshold::BusCleanShareAtLeast, "bus_clean_share_at_least", 1.0, "share",
     "every exchange clean: a pad and cable that fail one poll in fifty at a clock fail games "
     "there"},
    {Threshold::FieldEndWithin, "field_end_within", 16, "steps",
     "an analog input (a neGcon's twist, I, II and L, a guitar's whammy bar) must come within "
     "the sticks' rest band of each end it is moved to, as a stick must"},
    {Threshold::FieldRestWithin, "field_rest_within", 16, "steps",
     "let go, an analog input must come back within the sticks' rest band of the value the "
     "pad-kind table gives for it at rest: one that stays off is a spring or a pot gone"},
    {Threshold::FieldCountsEachWayAtLeast, "field_counts_each_way_at_least", 100, "counts",
     "a mouse moved a hand's breadth gives hundreds of counts, and a dial turned a few times "
     "round as many; fewer than this either way is a sensor that misses or a wheel that slips"},
}};

const ThresholdRow& thresholdRow(Threshold threshold);
double thresholdValue(Threshold threshold);
