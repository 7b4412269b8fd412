// SPDX-License-Identifier: MIT
#include "test_thresholds.h"

const ThresholdRow& thresholdRow(Threshold threshold)
{
    return kThresholdTable[static_cast<std::size_t>(threshold)];
}

double thresholdValue(Threshold threshold)
{
    return thresholdRow(threshold).value;
}
