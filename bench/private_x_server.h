// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// An Xvfb of the benchmark's own on a display number it picks itself, with a private runtime
// folder, so that the runs under X touch nothing of the user's session.
class PrivateXServer
{
public:
    ~PrivateXServer();

    // False with errorString() set when Xvfb is missing or reports no display.
    bool start();
    void stop();

    qint64 pid() const { return m_server.processId(); }
    QString display() const { return m_display; }
    QString errorString() const { return m_error; }
    // This process's environment, pointed at the server, for a Qt program to run under it.
    QProcessEnvironment environment() const;

private:
    QProcess m_server;
    QTemporaryDir m_runtime;
    QString m_display;
    QString m_error;
};
