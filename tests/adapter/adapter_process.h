// SPDX-License-Identifier: MIT
#pragma once

#include "device_end.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The simulated adapter as a program sees it: started with its port in a private folder, its
// port opened like a serial port, keys written to its standard input.
class AdapterProcess
{
public:
    static constexpr int kWaitMs = 5000;

    ~AdapterProcess()
    {
        m_device.close();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    QString folder() const { return m_dir.path() + QStringLiteral("/ports"); }
    QProcess& process() { return m_process; }
    DeviceEnd& device() { return m_device; }
    QString port() const { return m_port; }

    // The firmware the board runs unless a test names its own: the build's, or the image that
    // PSXPAD_ADAPTER_FIRMWARE names (the Arduino sketch's, built by arduino-builder).
    static QStringList firmwareArguments(const QStringList& arguments)
    {
        const QString image = qEnvironmentVariable("PSXPAD_ADAPTER_FIRMWARE");
        if (image.isEmpty() || arguments.contains(QStringLiteral("--firmware")))
            return arguments;
        return QStringList{QStringLiteral("--firmware"), image} + arguments;
    }

    // Starts the program and reads the port from its first line; opens the port when asked.
    bool start(const QStringList& arguments, bool open = true)
    {
        m_process.start(QStringLiteral(PSXPAD_ADAPTER_SIM_EXE),
                        QStringList{QStringLiteral("--folder"), folder()} +
                            firmwareArguments(arguments));
        if (!m_process.waitForStarted(kWaitMs))
            return false;
        QDeadlineTimer deadline(kWaitMs);
        while (!m_process.canReadLine() && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(50) && m_process.state() == QProcess::NotRunning)
                return false;
        }
        m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return !m_port.isEmpty() && (!open || m_device.open(m_port));
    }

    bool keys(const QByteArray& bytes)
    {
        return m_process.write(bytes) == bytes.size() && m_process.waitForBytesWritten(kWaitMs);
    }

    // Waits until the program has written `text` to stderr since it started.
    bool waitForMessage(const QByteArray& text)
    {
        return waitForErrors([&text](const QByteArray& all) { return all.contains(text); });
    }
    // Waits for a status line that shows this report, with or without its list of buttons.
    bool waitForReport(const QByteArray& reportText)
    {
        const QByteArray line = "report " + reportText;
        return waitForErrors([&line](const QByteArray& all) {
            return all.contains(line + '\n') || all.contains(line + "  pressed:");
        });
    }
    template <typename Predicate> bool waitForErrors(Predicate seen)
    {
        QDeadlineTimer deadline(kWaitMs);
        for (;;) {
            m_errors += m_process.readAllStandardError();
            if (seen(m_errors))
                return true;
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(20);
        }
    }
    QByteArray errors()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

    // Sends `count` polls at once and reads what comes back, up to `count` answers.
    QByteArray poll(int count = 1)
    {
        if (!m_device.send(QByteArray(count, '\x31')))
            return {};
        return m_device.readBytes(8 * count, kWaitMs);
    }

    // What arrives within a quiet spell: nothing, from an adapter that has nothing to answer.
    QByteArray strayBytes(int quietMs = 100) { return m_device.readBytes(1, quietMs); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    DeviceEnd m_device;
    QString m_port;
    QByteArray m_errors;
};
