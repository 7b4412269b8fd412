// SPDX-License-Identifier: MIT
#pragma once

#include "adapter_protocol.h"

#include <QByteArray>

#include <optional>

// Finds the extended answers' frames in what the line delivers, in whatever pieces it comes.
// Anything that is not a whole frame with a right check and its command's length is skipped a
// byte at a time, so noise, a board's boot text and the poll's unframed answers cost only the
// frames they overlap. A noise header that promises a long frame does not hold back a whole
// frame that came after it: one that ends with the bytes held is taken at once, since the
// adapter sends nothing more until it is asked again.
class AdapterFrameReader
{
public:
    // Call next() until it gives nothing after each append.
    void append(const QByteArray& bytes);
    // The next complete frame, or nothing until more bytes have come.
    std::optional<AdapterFrame> next();
    void clear();
    // What is held for a frame not yet complete. Once next() has given nothing, this is less
    // than the longest frame, however much noise came before.
    qsizetype pending() const { return held.size(); }

private:
    enum class Fit { Invalid, Incomplete, Complete };
    struct Candidate {
        Fit fit;
        int size; // the whole frame's, once its length byte has come
    };
    Candidate candidateAt(qsizetype at) const;

    QByteArray held;
};

// Whether a payload of this length can answer this command; false for an unknown command.
bool adapterPayloadLengthFits(std::uint8_t command, int length);
// The payload and check around it: what an adapter sends.
QByteArray adapterFrameBytes(const AdapterFrame& frame);
