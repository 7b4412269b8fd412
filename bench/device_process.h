// SPDX-License-Identifier: MIT
#pragma once

#include "child_process.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct DeviceShared;

// What the device does with the polls it reads.
struct DeviceMode {
    enum Kind {
        Answer,   // every poll answered with `report`
        Varied,   // the n-th answer is variedReport(n / every)
        Flipping, // the n-th answer is flippingReport(n): every shape changes every poll
        // A stream of reports at bytesPerSecond, polls read and not answered. With blockUs 0
        // each byte is written on its own when it is due, as a UART passes them on; else what is
        // due is written every blockUs, as a USB adapter passes on its packets.
        FloodAtRate,
        FloodFull, // the same stream, as fast as the pseudo-terminal takes it
    };
    Kind kind = Answer;
    char report[8] = {};
    int every = 1;
    double bytesPerSecond = 0;
    int blockUs = 0;

    static DeviceMode answering(const QByteArray& report);
};

// The controller for the in-process scenarios, in a process of its own on the controller side
// of a PtyPair, so that what is measured in the tool's process is the tool's work alone. It is
// driven through a pipe; what it saw is in memory shared with it, so that reading it costs the
// tool's process neither a system call nor an event.
class DeviceProcess
{
public:
    ~DeviceProcess();
    // Forks the device: call it before any thread exists. False with errorString() set.
    bool start();
    QString devicePath() const { return m_path; }
    QString errorString() const { return m_error; }

    // Returns once the device has taken the change; false when it did not answer.
    bool setMode(const DeviceMode& mode);
    // Keeps the time of every poll from now on, forgetting earlier ones.
    bool recordPolls();

    qint64 polls() const;
    qint64 answersWritten() const;
    // Taken just before the newest answer was written: no reader can see the answer before it.
    qint64 lastAnswerUs() const;
    qint64 floodBytes() const;
    // Times of the polls since recordPolls(), CLOCK_MONOTONIC microseconds.
    std::vector<qint64> recordedPolls() const;

private:
    DeviceShared* m_shared = nullptr;
    PipedChild m_child;
    QString m_path;
    QString m_error;
};
