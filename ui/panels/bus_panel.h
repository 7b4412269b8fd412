// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <QGroupBox>

#include <array>

class CaptureButton;
class QLineEdit;

// "Busz": the adapter's counters of the bus's exchanges and of what went wrong in them.
class BusPanel : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    void findParts();

    void setCounters(const BusCounters& counters);
    // "Rögzítés…" greyed out while a capture is under way.
    void setCapturing(bool capturing);

signals:
    void resetClicked();
    // The capture's dump file, as the user chose it; the table goes beside it.
    void captureRequested(const QString& vcdPath);

private:
    // In the order of BusCounters' fields.
    std::array<QLineEdit*, 6> m_boxes{};
    CaptureButton* m_capture = nullptr;
};
