// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <memory>

// The console's ways of ending a run, delivered from the event loop: Ctrl-C, SIGTERM and SIGHUP
// on Linux; Ctrl-C, Ctrl-Break and the console window closing on Windows. The one place that
// knows how the system asks, with a file of its own per system behind the same class.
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
