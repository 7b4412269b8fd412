// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <initializer_list>
#include <memory>

class QSocketNotifier;

// Brings termination signals into the event loop: the signal handler only writes the number to
// a pipe, whose reading end the loop watches. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(std::initializer_list<int> numbers, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // The pipe was made and is watched.
    bool isValid() const { return m_notifier != nullptr; }

signals:
    void received(int number);

private:
    void drain();

    QList<int> m_numbers;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
