// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <memory>

// The console's ways of ending a run (Ctrl-C, SIGTERM, SIGHUP), delivered from the event loop.
// The one place that knows how the system asks; a console of another system gets a file of its
// own behind the same class.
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
