// SPDX-License-Identifier: MIT
#include "private_x_server.h"

#include <QFile>
#include <QStandardPaths>

#include <csignal>

#include <sys/prctl.h>

// Runs an Xvfb as a child process and builds the environment that sends Qt programs to it. A
// successful start() has to come before environment(), which takes the display name that start()
// read from the server. The server lives until stop() or destruction, whichever comes first.
PrivateXServer::~PrivateXServer()
{
    stop();
}

bool PrivateXServer::start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (package xvfb)");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        m_error = QStringLiteral("xdotool is not installed (package xdotool)");
        return false;
    }
    if (!m_runtime.isValid() ||
        !QFile::setPermissions(m_runtime.path(),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = QStringLiteral("no private runtime folder");
        return false;
    }
    // -displayfd 1: the server picks a free display number and writes it to its standard output.
    m_server.setProgram(xvfb);
    // Without -noreset the server would reset itself each time its last client disconnects, which
    // happens between successive programs.
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // A benchmark that is killed must not leave its server behind.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The kernel ties the death signal to the thread that forks the child, so the calling thread
    // must outlive the server's use.
    m_server.start();
    if (!m_server.waitForStarted(5000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    QByteArray out;
    // The number may arrive in pieces, so reading goes on until the newline: "99\n" becomes ":99".
    // A server that exits or stays silent for 10 s ends the loop, and an empty text then fails the
    // conversion.
    while (!out.contains('\n') && m_server.waitForReadyRead(10000))
        out += m_server.readAllStandardOutput();
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb reported no display number");
        stop();
        return false;
    }
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}

void PrivateXServer::stop()
{
    // Makes a repeated stop harmless, as when the destructor follows an explicit call.
    if (m_server.state() == QProcess::NotRunning)
        return;
    // A polite termination lets the server remove its lock and socket; the kill is for one that
    // has not ended within 5 s.
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(2000);
    }
}

QProcessEnvironment PrivateXServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // With the Wayland display gone and the platform set to xcb, the program cannot end up on the
    // user's own desktop.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    return env;
}
