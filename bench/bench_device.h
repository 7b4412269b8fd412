// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

#include <sys/types.h>

struct DeviceShared;

// The benchmark's own controller device, in a process of its own on the controller side of a
// pseudo-terminal, so that what is measured in the tool's process is the tool's work alone. It
// answers polls, or floods at a set byte rate, or floods as fast as the pseudo-terminal takes
// bytes. It is driven through a pipe; what it saw is kept in memory shared with it.
class BenchDevice
{
public:
    BenchDevice();
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    // Forks the device: call it before any thread exists. False with errorString() set on failure.
    bool start();
    void stop();
    QString devicePath() const { return m_path; }
    QString errorString() const { return m_error; }

    // Each returns once the device has taken the change; false when it did not answer.
    // Every poll is answered with this report.
    bool answerWith(const QByteArray& report);
    // The n-th answer since this call carries variedReport(n / every).
    bool answerVaried(int every);
    // The n-th answer since this call carries flippingReport(n): every shape changes every poll.
    bool answerFlipping();
    // A stream of reports at this many bytes a second; polls are read and not answered. With
    // blockUs 0 each byte is written on its own when it is due, as a UART passes them on; else
    // what is due is written every blockUs, as a USB adapter passes on its packets.
    bool floodAt(double bytesPerSecond, int blockUs = 0);
    // A stream of reports in blocks, as fast as the pseudo-terminal takes them.
    bool floodFull();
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
    bool command(char code);

    DeviceShared* m_shared = nullptr;
    pid_t m_pid = -1;
    int m_commandFd = -1;
    int m_ackFd = -1;
    QString m_path;
    QString m_error;
};
