// SPDX-License-Identifier: MIT
#include "adapter_frame_reader.h"
#include "adapter_frames.h"
#include "adapter_requests.h"
#include "answer_text.h"

#include <QTest>

Q_DECLARE_METATYPE(AdapterFrame)

namespace
{
using Frames = QList<AdapterFrame>;

AdapterFrame frame(AdapterCommand command, const QByteArray& payload)
{
    return {static_cast<std::uint8_t>(command), payload};
}

// Feeds the stream in pieces of the given size and collects every frame, as a caller that
// drains the reader after each read does.
Frames readAll(const QByteArray& stream, int piece)
{
    AdapterFrameReader reader;
    Frames out;
    for (qsizetype i = 0; i < stream.size(); i += piece) {
        reader.append(stream.mid(i, piece));
        while (auto f = reader.next())
            out.append(*f);
    }
    return out;
}

const QByteArray kPollAnswer = byteList({0x73, 0x5a, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80});
const AdapterFrame kHello = frame(AdapterCommand::Hello, signaturePayload());
const AdapterFrame kMotors = frame(AdapterCommand::Motors, byteList({1, 0x60}));
const AdapterFrame kPoll =
    frame(AdapterCommand::FullPoll, byteList({0}) + pressurePadBytes(byteList({0xff, 1, 2})));
} // namespace

class TestAdapterFrames : public QObject
{
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("hello") << adapterRequest(AdapterCommand::Hello) << byteList({0x3f});
        QTest::newRow("full poll") << adapterRequest(AdapterCommand::FullPoll) << byteList({0x50});
        QTest::newRow("pad info") << adapterRequest(AdapterCommand::PadInfo) << byteList({0x49});
        QTest::newRow("counters") << adapterRequest(AdapterCommand::Counters) << byteList({0x4b});
        QTest::newRow("counters reset")
            << adapterRequest(AdapterCommand::CountersReset) << byteList({0x6b});
        // A command whose arguments are missing would hold the adapter for its argument limit.
        QTest::newRow("mode has no bare form")
            << adapterRequest(AdapterCommand::Mode) << QByteArray();
        QTest::newRow("motors has no bare form")
            << adapterRequest(AdapterCommand::Motors) << QByteArray();
        QTest::newRow("mode digital")
            << modeRequest(PadMode::Digital, false) << byteList({0x4d, 0, 0});
        QTest::newRow("mode locked, pressure")
            << modeRequest(PadMode::AnalogLocked, true) << byteList({0x4d, 2, 1});
        QTest::newRow("mode analog")
            << modeRequest(PadMode::Analog, false) << byteList({0x4d, 1, 0});
        QTest::newRow("motors stopped") << motorsRequest({false, 0}) << byteList({0x52, 0, 0});
        QTest::newRow("motors full") << motorsRequest({true, 255}) << byteList({0x52, 1, 255});
        // 0x31 as an argument is an argument, never a poll; the builder must not escape it.
        QTest::newRow("large 0x31") << motorsRequest({false, 0x31}) << byteList({0x52, 0, 0x31});
        QTest::newRow("clock 62.5") << busClockRequest(BusClock::Khz62_5) << byteList({0x42, 0});
        QTest::newRow("clock 500") << busClockRequest(BusClock::Khz500) << byteList({0x42, 3});
    }
    void requests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, bytes);
        QCOMPARE(request, bytes);
    }

    void encodedFrame()
    {
        // The check is the low byte of the sum of everything before it, start byte included.
        QCOMPARE(adapterFrameBytes(kMotors),
                 byteList({0xa5, 0x52, 2, 1, 0x60, (0xa5 + 0x52 + 2 + 1 + 0x60) & 0xff}));
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("piece");
        QTest::addColumn<Frames>("frames");
        const QByteArray hello = adapterFrameBytes(kHello);
        const QByteArray motors = adapterFrameBytes(kMotors);
        const QByteArray poll = adapterFrameBytes(kPoll);

        QTest::newRow("one frame whole") << hello << 64 << Frames{kHello};
        QTest::newRow("one byte at a time")
            << hello + motors + poll << 1 << Frames{kHello, kMotors, kPoll};
        QTest::newRow("three at a time")
            << hello + motors + poll << 3 << Frames{kHello, kMotors, kPoll};
        QTest::newRow("boot noise first")
            << QByteArray("\x00\xff\xa5 bootloader\r\n\xa5\xa5", 17) + hello << 1 << Frames{kHello};
        QTest::newRow("poll answers between frames")
            << kPollAnswer + motors + kPollAnswer + kPollAnswer + poll + kPollAnswer << 2
            << Frames{kMotors, kPoll};
        {
            QByteArray bad = motors;
            bad[bad.size() - 1] = char(bad.back() + 1);
            QTest::newRow("wrong check skipped, next kept") << bad + motors << 1 << Frames{kMotors};
        }
        {
            // A start byte inside a damaged frame's payload must not hide the frame after it.
            QByteArray bad =
                adapterFrameBytes(frame(AdapterCommand::Counters, QByteArray(24, '\xa5')));
            bad[5] = 0;
            QTest::newRow("start bytes inside a damaged frame")
                << bad + hello << 1 << Frames{kHello};
        }
        QTest::newRow("length not its command's")
            << byteList({0xa5, 0x52, 3, 1, 2, 3, (0xa5 + 0x52 + 3 + 6) & 0xff}) + motors << 1
            << Frames{kMotors};
        QTest::newRow("unknown command")
            << byteList({0xa5, 0x31, 2, 1, 2, (0xa5 + 0x31 + 2 + 3) & 0xff}) + motors << 1
            << Frames{kMotors};
        QTest::newRow("a frame cut short, then a whole one")
            << hello.left(7) + hello << 1 << Frames{kHello};
        // Nothing comes after the last answer until the next request: a header from noise
        // that promises a long frame must not keep the whole frame behind it waiting.
        QTest::newRow("noise that promises a long frame")
            << byteList({0xa5, 0x50, 0x15, 0x00}) + motors << 1 << Frames{kMotors};
        QTest::newRow("nothing but noise") << QByteArray(300, '\xa5') << 5 << Frames{};
    }
    void reading()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, piece);
        QFETCH(Frames, frames);
        QCOMPARE(readAll(stream, piece), frames);
    }

    // Noise for as long as a run lasts leaves the reader holding less than one frame.
    void boundedMemory()
    {
        AdapterFrameReader reader;
        QByteArray noise;
        for (int i = 0; i < 4096; ++i)
            noise.append(char(i % 7 == 0 ? 0xa5 : (i * 37) & 0xff));
        for (int round = 0; round < 100; ++round) {
            reader.append(noise);
            while (reader.next()) {
            }
            QVERIFY2(reader.pending() < 4 + 64, qPrintable(QString::number(reader.pending())));
        }
        reader.append(adapterFrameBytes(kMotors));
        std::optional<AdapterFrame> last;
        while (auto f = reader.next())
            last = f;
        QCOMPARE(last, std::optional<AdapterFrame>(kMotors));
    }

    void clearDropsAPartialFrame()
    {
        AdapterFrameReader reader;
        reader.append(adapterFrameBytes(kHello).left(9));
        reader.clear();
        reader.append(adapterFrameBytes(kHello).mid(9));
        reader.append(adapterFrameBytes(kMotors));
        QCOMPARE(reader.next(), std::optional<AdapterFrame>(kMotors));
        QCOMPARE(reader.next(), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestAdapterFrames)
#include "tst_adapter_frames.moc"
