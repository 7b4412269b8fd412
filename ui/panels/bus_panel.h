// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <QGroupBox>

#include <array>

class QLineEdit;

// "Busz": the adapter's counters of the bus's exchanges and of what went wrong in them.
class BusPanel : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    void findParts();

    void setCounters(const BusCounters& counters);

signals:
    void resetClicked();

private:
    // In the order of BusCounters' fields.
    std::array<QLineEdit*, 6> m_boxes{};
};
