// SPDX-License-Identifier: MIT
#include "capture_report.h"

#include "adapter_commands.h"
#include "adapter_requests.h"
#include "adapter_text.h"

void CaptureReport::found(AdapterRun& run, const AdapterSignature& signature)
{
    if (!adapterTakes(signature.capabilities, AdapterCommand::Capture) ||
        signature.version < PROTOCOL_VERSION_CAPTURE) {
        run.note("psxpad-cli: " + run.port().toLocal8Bit() +
                 ": the adapter cannot record the bus (its firmware is older than psxpad's "
                 "protocol version 3)\n");
        run.finish(1);
        return;
    }
    m_ready = true;
}

void CaptureReport::seedOnly(AdapterRun& run)
{
    run.note("psxpad-cli: " + seedAdapterLine(run.port()));
    run.finish(1);
}

void CaptureReport::requestDone(AdapterRun& run, const AdapterExchange& exchange)
{
    if (exchange.command != REQ_CAPTURE || !m_waiting)
        return;
    m_waiting = false;
    const auto capture = exchange.frame ? decodeCapture(*exchange.frame) : std::nullopt;
    if (!capture) {
        run.note("psxpad-cli: " + run.port().toLocal8Bit() + ": capture " +
                 QByteArray::number(m_exchanges.size() + 1) +
                 (exchange.frame ? " came damaged\n" : " got no answer\n"));
        run.finish(1);
        return;
    }
    m_exchanges.append(*capture);
}

// One capture at a time, each once the line has nothing else under way.
void CaptureReport::idle(AdapterRun& run)
{
    if (!m_ready || m_waiting)
        return;
    if (m_exchanges.size() >= kCaptureExchanges) {
        write(run);
        return;
    }
    m_waiting = true;
    if (run.session().sendNow(run.channel(), adapterRequest(AdapterCommand::Capture),
                              run.nowMs()) == 0)
        run.finish(1);
}

void CaptureReport::write(AdapterRun& run)
{
    m_ready = false;
    const QString tablePath = captureTablePath(m_path);
    QString why;
    if (!writeCaptureFiles(m_path, m_exchanges, &why)) {
        run.note("psxpad-cli: cannot write " + why.toLocal8Bit() + '\n');
        run.finish(1);
        return;
    }
    run.note("psxpad-cli: " + QByteArray::number(m_exchanges.size()) + " exchanges written to " +
             m_path.toLocal8Bit() + " and " + tablePath.toLocal8Bit() + '\n');
    run.finish(0);
}
