// SPDX-License-Identifier: MIT
#include "adapter_discovery.h"

#include "adapter_answers.h"
#include "adapter_requests.h"

void AdapterDiscovery::portOpened(qint64 nowMs)
{
    stage = Stage::Settling;
    verdict = Result::Unknown;
    found.reset();
    openedAt = nowMs;
    sentAt = 0;
    sent = 0;
    reader.clear();
}

void AdapterDiscovery::portClosed()
{
    stage = Stage::Closed;
    reader.clear();
}

QByteArray AdapterDiscovery::requestDue(qint64 nowMs, bool lineFree)
{
    advance(nowMs);
    if (!lineFree)
        return {};
    const bool firstDue = stage == Stage::Settling && nowMs - openedAt >= kSettleMs;
    const bool retryDue = stage == Stage::WaitRetry && nowMs - openedAt >= kHelloRetryAfterOpenMs;
    if (!firstDue && !retryDue)
        return {};
    stage = firstDue ? Stage::AwaitFirst : Stage::AwaitSecond;
    sentAt = nowMs;
    ++sent;
    return adapterRequest(AdapterCommand::Hello);
}

void AdapterDiscovery::received(const QByteArray& bytes, qint64 nowMs)
{
    if (stage == Stage::Closed || stage == Stage::Done)
        return;
    // An answer to the first hello that comes after its time limit, but before the second is
    // sent, still names the adapter: a board slow out of its boot loader is no seed adapter.
    reader.append(bytes);
    while (const auto frame = reader.next()) {
        if (const auto signature = decodeHello(*frame)) {
            found = signature;
            verdict = Result::Extended;
            stage = Stage::Done;
            reader.clear();
            return;
        }
    }
    advance(nowMs);
}

void AdapterDiscovery::advance(qint64 nowMs)
{
    if (nowMs - sentAt < kAnswerTimeLimitMs)
        return;
    if (stage == Stage::AwaitFirst) {
        stage = Stage::WaitRetry;
    } else if (stage == Stage::AwaitSecond) {
        stage = Stage::Done;
        verdict = Result::SeedOnly;
        reader.clear();
    }
}

std::optional<qint64> AdapterDiscovery::nextEventMs() const
{
    switch (stage) {
    case Stage::Settling:
        return openedAt + kSettleMs;
    case Stage::AwaitFirst:
    case Stage::AwaitSecond:
        return sentAt + kAnswerTimeLimitMs;
    case Stage::WaitRetry:
        return openedAt + kHelloRetryAfterOpenMs;
    case Stage::Closed:
    case Stage::Done:
        break;
    }
    return std::nullopt;
}
