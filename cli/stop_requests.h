// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <memory>

// The console's ways of ending a run, delivered from the event loop: Ctrl-C, SIGTERM and SIGHUP
// on Linux; Ctrl-C, Ctrl-Break and the console window closing on Windows. How the system asks is
// the termination library's; a run also outlives a reader that goes away.
class StopRequests : public QObject
{
    Q_OBJECT
public:
    explicit StopRequests(QObject* parent = nullptr);
    ~StopRequests() override;

    // Requests can be received.
    bool isValid() const;

signals:
    void requested();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
