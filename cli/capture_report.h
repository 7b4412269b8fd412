// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_run.h"
#include "bus_capture.h"
#include "capture_files.h"

#include <QList>
#include <QString>

// --capture FILE: kCaptureExchanges capture requests, one at a time, then FILE (the Value
// Change Dump) and FILE.txt (the table). A missing or damaged record ends the capture with 1 and
// writes nothing: a file with a gap would show a bus that never was.
class CaptureReport : public AdapterReport
{
public:
    explicit CaptureReport(QString path) : m_path(std::move(path)) {}

    void found(AdapterRun& run, const AdapterSignature& signature) override;
    void seedOnly(AdapterRun& run) override;
    void requestDone(AdapterRun& run, const AdapterExchange& exchange) override;
    void idle(AdapterRun& run) override;

private:
    void write(AdapterRun& run);

    QString m_path;
    bool m_ready = false;   // the adapter takes captures
    bool m_waiting = false; // a capture is under way
    QList<BusCapture> m_exchanges;
};
