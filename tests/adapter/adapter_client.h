// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_process.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdint>
#include <optional>
#include <poll.h>
#include <unistd.h>

// A host's side of the extended commands, written from the protocol's description alone, so
// that the firmware is checked against the bytes and not against a second copy of its own code.
namespace adapter_client
{

inline constexpr char kFrameStart = char(0xa5);
inline constexpr int kAnswerMs = 2000; // generous: the simulation may share a busy machine

// A5 command length payload check.
inline QByteArray frame(std::uint8_t command, const QByteArray& payload)
{
    QByteArray bytes;
    bytes.append(kFrameStart);
    bytes.append(char(command));
    bytes.append(char(payload.size()));
    bytes.append(payload);
    std::uint8_t check = 0;
    for (char byte : bytes)
        check = std::uint8_t(check + std::uint8_t(byte));
    bytes.append(char(check));
    return bytes;
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

// One read() per byte, as a host that takes whatever the driver hands it one at a time.
inline QByteArray readOneByOne(DeviceEnd& device, qsizetype want, int timeoutMs)
{
    QByteArray all;
    QDeadlineTimer deadline(timeoutMs);
    while (all.size() < want && !deadline.hasExpired()) {
        pollfd p{device.fd(), POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN))
            continue;
        char byte = 0;
        if (::read(device.fd(), &byte, 1) == 1)
            all.append(byte);
    }
    return all;
}

// Reads one frame by its length byte, without a timer between its parts; empty on a time-out.
inline QByteArray readFrame(DeviceEnd& device, int timeoutMs = kAnswerMs)
{
    QByteArray head = readOneByOne(device, 3, timeoutMs);
    if (head.size() < 3)
        return head;
    return head + readOneByOne(device, quint8(head[2]) + 1, timeoutMs);
}

// Sends a request and reads the frame that answers it.
inline QByteArray ask(AdapterProcess& adapter, const QByteArray& request)
{
    if (!adapter.device().send(request))
        return {};
    return readFrame(adapter.device());
}

// The payload of a frame that answers `command`, or nothing when it is no such frame.
inline std::optional<QByteArray> payloadOf(const QByteArray& answer, std::uint8_t command)
{
    if (answer.size() < 4 || answer[0] != kFrameStart || quint8(answer[1]) != command ||
        quint8(answer[2]) != answer.size() - 4 ||
        frame(command, answer.mid(3, answer.size() - 4)) != answer)
        return std::nullopt;
    return answer.mid(3, answer.size() - 4);
}

inline std::uint32_t u32At(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

} // namespace adapter_client
