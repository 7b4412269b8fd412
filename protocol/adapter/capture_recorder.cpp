// SPDX-License-Identifier: MIT
#include "capture_recorder.h"

#include "adapter_commands.h"
#include "adapter_requests.h"
#include "capture_files.h"

bool CaptureRecorder::start(AdapterSession& session, const QString& vcdPath, Done done)
{
    const auto& signature = session.signature();
    if (running() || !signature ||
        !adapterTakes(signature->capabilities, AdapterCommand::Capture) ||
        signature->version < PROTOCOL_VERSION_CAPTURE)
        return false;
    m_session = &session;
    m_path = vcdPath;
    m_done = std::move(done);
    m_exchanges.clear();
    askNext();
    return running();
}

void CaptureRecorder::askNext()
{
    m_asked = m_session->send(adapterRequest(AdapterCommand::Capture));
    if (m_asked == 0)
        finish(false, QStringLiteral("Az adapter nem fogadja a kérést."));
}

void CaptureRecorder::requestDone(const AdapterExchange& exchange)
{
    if (!running() || exchange.id != m_asked)
        return;
    const auto capture = exchange.frame ? decodeCapture(*exchange.frame) : std::nullopt;
    if (!capture) {
        finish(false, exchange.frame ? QStringLiteral("Hibás válasz érkezett a rögzítésre.")
                                     : QStringLiteral("Nem jött válasz a rögzítésre."));
        return;
    }
    m_exchanges.append(*capture);
    if (m_exchanges.size() < kCaptureExchanges) {
        askNext();
        return;
    }
    QString why;
    if (!writeCaptureFiles(m_path, m_exchanges, &why)) {
        finish(false, QStringLiteral("Nem írható: ") + why);
        return;
    }
    finish(true, {});
}

void CaptureRecorder::abandon()
{
    if (running())
        finish(false, QStringLiteral("Megszakadt a kapcsolat az adapterrel."));
}

void CaptureRecorder::finish(bool ok, const QString& why)
{
    m_session = nullptr;
    m_asked = 0;
    // Whoever is told may start the next one.
    const Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(ok, why);
}
