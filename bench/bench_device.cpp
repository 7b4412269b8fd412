// SPDX-License-Identifier: MIT
#include "bench_device.h"

#include "answer_sequences.h"
#include "sim_controller.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace
{
// 256 reports in a row, so that a reader that decodes every 8 bytes of a flood sees changes.
QByteArray floodStream()
{
    QByteArray stream;
    for (int k = 0; k < 256; ++k)
        stream += variedReport(k);
    return stream;
}

SimOptions optionsFor(const DeviceMode& mode)
{
    SimOptions options;
    options.report = QByteArray(mode.report, 8);
    if (mode.kind == DeviceMode::Flood) {
        options.flood = true;
        options.floodRate = mode.bytesPerSecond;
        options.floodBlockUs = mode.blockUs;
        options.floodPattern = floodStream();
    }
    return options;
}

// The device's whole life in its process: the simulator's controller, told its mode through the
// command pipe, noting what it sees where the benchmark reads it.
int serveDevice(DeviceSeen& seen, int commandFd, int replyFd)
{
    // Qt's own poll loop rather than GLib's: the poll is seen that much sooner after it arrives.
    qputenv("QT_NO_GLIB", "1");
    int argc = 1;
    char name[] = "psxpad-bench-device";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    DeviceMode mode = DeviceMode::answering(restReport());
    SimController sim(optionsFor(mode));
    if (!sim.start())
        return 1;
    std::strncpy(seen.path, qPrintable(sim.devicePath()), sizeof seen.path - 1);

    qint64 answersInMode = 0;
    QObject::connect(&sim, &SimController::pollReceived, &sim, [&](qint64 us) {
        seen.polls.fetch_add(1, std::memory_order_relaxed);
        if (const int at = seen.recorded.load(std::memory_order_relaxed);
            at < DeviceSeen::kMaxPolls) {
            seen.pollUs[at] = us;
            seen.recorded.store(at + 1, std::memory_order_release);
        }
        // The report set here is the one this poll is answered with.
        if (mode.kind == DeviceMode::Varied)
            sim.setReport(variedReport(int(answersInMode++ / mode.every)));
        else if (mode.kind == DeviceMode::Flipping)
            sim.setReport(flippingReport(int(answersInMode++)));
    });
    // Noted and counted before the write, so that the tool can never see an answer before its
    // time.
    QObject::connect(&sim, &SimController::answerWriting, &sim, [&](qint64 us) {
        seen.lastAnswerUs.store(us, std::memory_order_relaxed);
        seen.answers.fetch_add(1, std::memory_order_release);
    });
    QObject::connect(&sim, &SimController::floodWritten, &sim, [&](qint64 bytes) {
        seen.floodBytes.fetch_add(bytes, std::memory_order_relaxed);
    });

    QSocketNotifier commands(commandFd, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &sim, [&] {
        char code = 0;
        if (::read(commandFd, &code, 1) != 1) {
            // The benchmark has closed its end: the device's work is done.
            commands.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        mode = seen.mode;
        seen.recorded.store(0, std::memory_order_release);
        answersInMode = 0;
        sim.setOptions(optionsFor(mode));
        if (::write(replyFd, "k", 1) != 1)
            QCoreApplication::exit(1);
    });
    if (::write(replyFd, "k", 1) != 1)
        return 1;
    return app.exec();
}
} // namespace

DeviceMode DeviceMode::answering(const QByteArray& report)
{
    DeviceMode mode;
    std::memcpy(mode.report, report.constData(), size_t(std::min<qsizetype>(report.size(), 8)));
    return mode;
}

std::vector<qint64> DeviceSeen::recordedPolls() const
{
    return std::vector<qint64>(pollUs, pollUs + recorded.load(std::memory_order_acquire));
}

BenchDevice::~BenchDevice()
{
    m_child.end();
    unmapShared(m_seen);
}

bool BenchDevice::start()
{
    m_seen = mapShared<DeviceSeen>();
    DeviceSeen* seen = m_seen;
    if (!seen || !m_child.fork([seen](int commandFd, int replyFd) {
            return serveDevice(*seen, commandFd, replyFd);
        }) ||
        !m_child.awaitReply(5000)) {
        m_error = QStringLiteral("the device process could not open a pseudo-terminal");
        return false;
    }
    return true;
}

bool BenchDevice::setMode(const DeviceMode& mode)
{
    m_seen->mode = mode;
    return m_child.request('m');
}
