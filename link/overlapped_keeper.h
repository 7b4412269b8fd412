// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <windows.h>

#include <memory>
#include <vector>

// The memory of one overlapped read or write: the system writes the result into it, and a read's
// bytes, whenever the operation ends, even after its handle has closed.
struct Overlapped {
    Overlapped() { ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Overlapped()
    {
        if (ov.hEvent)
            CloseHandle(ov.hEvent);
    }
    Overlapped(const Overlapped&) = delete;
    Overlapped& operator=(const Overlapped&) = delete;

    // The system is done with it: its result is written and its event is set.
    bool ended() const
    {
        return HasOverlappedIoCompleted(&ov) && WaitForSingleObject(ov.hEvent, 0) == WAIT_OBJECT_0;
    }

    OVERLAPPED ov{};
    QByteArray buffer;
};

// Keeps the memory of aborted operations that the system has not ended yet: a driver may
// complete a cancelled read long after it was asked to, and writes into the memory then.
class OverlappedKeeper
{
public:
    OverlappedKeeper() = default;
    OverlappedKeeper(const OverlappedKeeper&) = delete;
    OverlappedKeeper& operator=(const OverlappedKeeper&) = delete;
    // What the system may still write into is never freed.
    ~OverlappedKeeper()
    {
        freeEnded();
        for (std::unique_ptr<Overlapped>& op : m_kept)
            op.release();
    }

    // Waits up to waitMs for the aborted operation in op to end. One that has not is kept, and op
    // is given fresh memory for the next operation; true then.
    bool settle(std::unique_ptr<Overlapped>& op, DWORD waitMs)
    {
        if (WaitForSingleObject(op->ov.hEvent, waitMs) == WAIT_OBJECT_0 && op->ended())
            return false;
        m_kept.push_back(std::move(op));
        op = std::make_unique<Overlapped>();
        return true;
    }

    void freeEnded()
    {
        std::erase_if(m_kept, [](const std::unique_ptr<Overlapped>& op) { return op->ended(); });
    }

    std::size_t kept() const { return m_kept.size(); }

private:
    std::vector<std::unique_ptr<Overlapped>> m_kept;
};
