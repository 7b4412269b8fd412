// SPDX-License-Identifier: MIT
#include "client_watcher.h"
#include "device_end.h"
#include "pty_pair.h"

#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

class TestClientWatcher : public QObject
{
    Q_OBJECT
private slots:
    void looksWhenTheLoopAsks();
};

void TestClientWatcher::looksWhenTheLoopAsks()
{
    PtyPair pair;
    QVERIFY(pair.open());
    ClientWatcher watcher;
    watcher.watch(pair.devicePath(), pair.deviceFd(), 0);
    QSignalSpy changes(&watcher, &ClientWatcher::clientChanged);
    watcher.check();
    // The pair's own descriptor is not a client.
    QCOMPARE(changes.size(), 0);

    DeviceEnd device;
    QVERIFY(device.open(pair.devicePath()));
    // No timer of its own: nothing is seen until the loop asks.
    QVERIFY(!changes.wait(400));
    watcher.check();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].toBool(), true);
    QCOMPARE(changes[0][1].toLongLong(), qint64(::getpid()));
    watcher.check();
    QCOMPARE(changes.size(), 1);

    device.close();
    watcher.check();
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[1][0].toBool(), false);
    QVERIFY(!watcher.isOpen());
}

QTEST_GUILESS_MAIN(TestClientWatcher)
#include "tst_client_watcher.moc"
