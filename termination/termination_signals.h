// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <memory>

// The ways the system asks a program to end, delivered from the event loop: SIGINT, SIGTERM and
// SIGHUP on Linux; Ctrl-C, Ctrl-Break and the console window closing (or log-off and shut-down)
// on Windows. One instance per process, alive for as long as the program is to end in order.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Requests to end can be received.
    bool isValid() const;

signals:
    void received();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
