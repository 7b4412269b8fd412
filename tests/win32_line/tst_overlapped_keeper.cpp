// SPDX-License-Identifier: MIT
#include "overlapped_keeper.h"

#include <QTest>

namespace
{

// An operation the test plays the system for: started, and ended only when the test says so.
void start(Overlapped& op)
{
    op.ov.Internal = STATUS_PENDING;
    ResetEvent(op.ov.hEvent);
}

void end(Overlapped& op)
{
    op.ov.Internal = 0;
    SetEvent(op.ov.hEvent);
}

} // namespace

// The Win32 line closes with its read aborted; a driver may end that read much later, and must
// then find the read's memory where it was.
class TestOverlappedKeeper : public QObject
{
    Q_OBJECT
private slots:
    void abortedOperationIsKeptUntilItEnds_data();
    void abortedOperationIsKeptUntilItEnds();
};

void TestOverlappedKeeper::abortedOperationIsKeptUntilItEnds_data()
{
    QTest::addColumn<bool>("endsInTime");
    QTest::addColumn<bool>("eventOnly");
    QTest::newRow("ended within the wait") << true << false;
    QTest::newRow("never ended") << false << false;
    // The event is set but the result not yet written: not ended.
    QTest::newRow("event set, result pending") << false << true;
}

void TestOverlappedKeeper::abortedOperationIsKeptUntilItEnds()
{
    QFETCH(bool, endsInTime);
    QFETCH(bool, eventOnly);
    OverlappedKeeper keeper;
    auto op = std::make_unique<Overlapped>();
    QVERIFY(op->ov.hEvent);
    start(*op);
    Overlapped* const aborted = op.get();
    if (endsInTime)
        end(*op);
    if (eventOnly)
        SetEvent(op->ov.hEvent);

    const bool kept = keeper.settle(op, 20);
    QCOMPARE(kept, !endsInTime);
    QCOMPARE(keeper.kept(), std::size_t(kept ? 1 : 0));
    QVERIFY(op);
    QCOMPARE(op.get() == aborted, endsInTime);
    QVERIFY(op->ov.hEvent);
    if (!kept)
        return;

    // Not ended: freeing is put off, and the memory stays the system's to write.
    keeper.freeEnded();
    QCOMPARE(keeper.kept(), std::size_t(1));
    aborted->buffer = QByteArray(1024, 'x');
    end(*aborted);
    keeper.freeEnded();
    QCOMPARE(keeper.kept(), std::size_t(0));
}

QTEST_GUILESS_MAIN(TestOverlappedKeeper)
#include "tst_overlapped_keeper.moc"
