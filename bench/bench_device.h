// SPDX-License-Identifier: MIT
#pragma once

#include "child_process.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <vector>

// What the device does with the polls it reads.
struct DeviceMode {
    enum Kind {
        Answer,   // every poll answered with `report`
        Varied,   // the n-th answer is variedReport(n / every)
        Flipping, // the n-th answer is flippingReport(n): every shape changes every poll
        // A stream of reports, polls read and not answered, at bytesPerSecond (0: as fast as the
        // pseudo-terminal takes them). With blockUs 0 each byte is written on its own when it is
        // due, as a UART passes them on; else what is due every blockUs, as USB adapters do.
        Flood,
    };
    Kind kind = Answer;
    char report[8] = {};
    int every = 1;
    int bytesPerSecond = 0;
    int blockUs = 0;

    static DeviceMode answering(const QByteArray& report);
};

// What the device saw, in memory shared with it: reading it costs the tool's process neither a
// system call nor an event.
struct DeviceSeen {
    static constexpr int kMaxPolls = 4096;
    std::atomic<qint64> polls{0};
    std::atomic<qint64> answers{0};
    // Taken just before the newest answer was written: no reader can see the answer before it.
    std::atomic<qint64> lastAnswerUs{0};
    std::atomic<qint64> floodBytes{0};
    // The times of the polls since the mode was last set, CLOCK_MONOTONIC microseconds.
    std::atomic<int> recorded{0};
    qint64 pollUs[kMaxPolls] = {};
    char path[128] = {}; // the device side, written once before the first reply
    DeviceMode mode;     // written by the benchmark before the command that applies it

    std::vector<qint64> recordedPolls() const;
};

// The controller for the in-process scenarios: psxpad-sim's SimController in a process of its
// own, so that what is measured in the tool's process is the tool's work alone.
class BenchDevice
{
public:
    ~BenchDevice();
    // Forks the device: call it before any thread exists. False with errorString() set.
    bool start();
    QString devicePath() const { return QString::fromLocal8Bit(m_seen->path); }
    QString errorString() const { return m_error; }
    // Returns once the device has taken the change; false when it did not answer.
    bool setMode(const DeviceMode& mode);
    const DeviceSeen& seen() const { return *m_seen; }

private:
    DeviceSeen* m_seen = nullptr;
    PipedChild m_child;
    QString m_error;
};
