// SPDX-License-Identifier: MIT
// Another program on a port, in a process of its own: `port_holder HOW PATH` holds PATH the way
// HOW says, prints "open" (or the reason it could not) and keeps it until its standard input
// closes.
//
//   qserialport  through QSerialPort: a lock file and the exclusive flag
//   plain        open(2) and nothing else, as a terminal program or a modem prober does
//   exclusive    open(2) and TIOCEXCL, no lock file
//   link         through this program's own link
//   device       PATH is ignored: a device of its own, a pseudo-terminal whose master and slave
//                it both keeps open (as many simulated devices do); prints the slave's path
//   probe        prints the link's verdict on PATH (0 or an errno) and ends at once
#include "ecomport.h"
#include "pty_pair.h"
#include "serial_link.h"
#include "terminal_probe.h"

#include <QCoreApplication>
#include <QFile>
#include <QSerialPort>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

int holdUntilStdinCloses(const char* said)
{
    std::printf("%s\n", said);
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

int refuse(const char* why)
{
    std::printf("%s\n", why);
    std::fflush(stdout);
    return 1;
}

int holdOwnDevice()
{
    PtyPair pty;
    if (!pty.open())
        return refuse(qPrintable(pty.errorString()));
    return holdUntilStdinCloses(QFile::encodeName(pty.devicePath()).constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray how = argv[1];
    const QString path = QFile::decodeName(argv[2]);

    if (how == "probe") {
        std::printf("%d\n", probeTerminal(path));
        return 0;
    }
    if (how == "device")
        return holdOwnDevice();
    if (how == "plain" || how == "exclusive") {
        const int fd = ::open(argv[2], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return refuse(std::strerror(errno));
        if (how == "exclusive" && ::ioctl(fd, TIOCEXCL) != 0)
            return refuse(std::strerror(errno));
        return holdUntilStdinCloses("open");
    }
    if (how == "qserialport") {
        QSerialPort port;
        port.setPortName(path);
        if (!port.open(QIODevice::ReadWrite))
            return refuse(qPrintable(port.errorString()));
        return holdUntilStdinCloses("open");
    }
    if (how == "link") {
        SerialLink link;
        link.setPort(path);
        try {
            link.open();
        } catch (const EComPort& e) {
            return refuse(e.what());
        }
        return holdUntilStdinCloses("open");
    }
    return 2;
}
