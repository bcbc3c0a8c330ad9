// The unit's side of the codec: cutting the PC's byte stream into frames, and applying every
// payload the PC's builder makes to the unit's state.
#include "share/alldata.h"
#include "share/devicestate.h"
#include "share/messagetype.h"
#include "sim/simcommanddecoder.h"
#include "sim/simframereader.h"
#include "sim/simframes.h"
#include "simtestpc.h"

#include <QtTest>
#include <cstring>
#include <random>

namespace {

// Zeroes the bytes no command carries, so that whole records can be compared.
void clearUncarried(ChData &c, bool main)
{
    c.reserved2 = c.reserved7 = c.reserved25 = 0;
    memset(c.reserved31, 0, sizeof c.reserved31);
    memset(c.reserved39, 0, sizeof c.reserved39);
    memset(c.reserved51, 0, sizeof c.reserved51);
    memset(c.reserved61, 0, sizeof c.reserved61);
    memset(c.reserved98, 0, sizeof c.reserved98);
    memset(c.reserved137, 0, sizeof c.reserved137);
    memset(c.reserved184, 0, sizeof c.reserved184);
    memset(c.reserved261, 0, sizeof c.reserved261);
    memset(c.reserved340, 0, sizeof c.reserved340);
    c.FxParam.Preset = 0; // set by an effect-mode recall, which is the unit's own business
    // Pan and balance share one slot in the command set, so one of the two fields has no command
    // on a given channel and would otherwise keep its random value.
    if (main)
        c.Pan = 0; // the main output's pan command carries its balance
    else
        c.Balance = 0;
}

// Overwrites the global AllData model, which the payload builder reads, so a test must call this
// before it builds payloads. The values depend only on the generator passed in, and with the fixed
// seeds used below a failure repeats.
void randomModel(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> byte(0, 255), word(0, 65535);
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        ChData &c = AllData::AllChData[n];
        auto *b = reinterpret_cast<quint8 *>(&c);
        for (size_t i = 0; i < sizeof c; ++i)
            b[i] = quint8(byte(rng));
        // 16 bits of each frequency travel.
        c.LowCutFreq = word(rng);
        c.HighCutFreq = word(rng);
        for (int k = 0; k < 15; ++k) // indexed: the packed fields cannot be bound to references
            c.EqFreq[k] = word(rng);
        // Flat index 26 is the main output. The comparison in everyPcCommandLandsInTheUnitState
        // uses the same test, and the two must stay in step or pan and balance bytes will differ
        // there.
        clearUncarried(c, n == 26);
    }
    for (DcaData &d : AllData::DCA) {
        auto *b = reinterpret_cast<quint8 *>(&d);
        for (size_t i = 0; i < sizeof d; ++i)
            b[i] = quint8(byte(rng));
        // DCA records are later compared whole with memcmp and the unit's copy is not cleared
        // first, so the model's uncarried bytes have to be zero here.
        memset(d.reserved29, 0, sizeof d.reserved29);
    }
    for (int &l : AllData::Link)
        l = byte(rng);
    for (int &m : AllData::MaxVol)
        m = byte(rng);
    // The mask keeps the charge value within 0 to 127.
    AllData::ChargeState = byte(rng) & 0x7F;
    AllData::DeviceIp = QStringLiteral("127.%1.%2.%3").arg(byte(rng)).arg(byte(rng)).arg(byte(rng));
    AllData::NetMask = QStringLiteral("255.255.%1.0").arg(byte(rng));
    AllData::Gateway = QStringLiteral("127.0.0.%1").arg(byte(rng));
}

// A channel as commands address it: the kind and index that splitChannel derives from a flat
// record number.
struct Channel
{
    int kind, index;
};

QList<Channel> allChannels()
{
    QList<Channel> out;
    for (int flat = 0; flat < AllData::ChannelCount; ++flat) {
        quint8 k, i;
        splitChannel(flat, k, i);
        out.append({k, i});
    }
    return out;
}

// Every payload the PC's builder makes for a parameter, over every channel and DCA group.
QList<QByteArray> everyParameterPayload()
{
    QList<QByteArray> out;
    // Arguments a command does not use stay at -1. Their meaning depends on the type: some types
    // take the channel first, while those with sub-commands take the sub-command first and the
    // channel last.
    auto add = [&](int type, int a, int b = -1, int c = -1, int d = -1) {
        out.append(AllData::buildPayload(type, a, b, c, d));
    };
    for (const Channel &ch : allChannels()) {
        const int k = ch.kind, i = ch.index;
        for (int type : {MT_VOL, MT_MUTE, MT_GAIN, MT_PHASE, MT_PHANTOM, MT_FEEDBACK, MT_MAX_VOL})
            add(type, k, i);
        // Matches clearUncarried, which zeroes Pan on the main output and Balance on the other
        // channels.
        add(k == CH_MAIN ? MT_BALANCE : MT_PAN, k, i);
        for (int a = 1; a <= 5; ++a)
            add(MT_EQ, a, k, i);
        // Bands run from 0 to 14; the malformed rows use band 15 as the first one past the end.
        for (int band = 0; band < 15; ++band) {
            add(MT_EQ, 6, band, k, i);
            add(MT_EQ, 7, band, k, i);
        }
        for (int a = 1; a <= 7; ++a)
            add(MT_COMP, a, k, i);
        for (int a = 1; a <= 5; ++a)
            add(MT_GATE, a, k, i);
        for (int a = 0; a <= 1; ++a)
            add(MT_DELAY, a, k, i);
        for (int a = 1; a <= 3; ++a)
            add(MT_DYN_BASS, a, k, i);
        // A send names its source channel first and then its target, here one of six aux outputs
        // with index 0 to 5.
        for (int aux = 0; aux < 6; ++aux) {
            add(MT_SEND, k, i, CH_AUX, aux);
            add(MT_SEND_PRE, k, i, CH_AUX, aux);
        }
        for (int fx = 0; fx < 2; ++fx)
            add(MT_SEND, k, i, CH_FX, fx);
        add(MT_SEND, k, i, CH_MAIN, 0);
        add(MT_SEND, k, i, CH_OTG, 0);
        for (int section = 0; section < 5; ++section)
            add(MT_FX, 2, section, k, i);
        for (int a = 3; a <= 7; ++a)
            add(MT_FX, a, k, i);
        // Group membership travels as a send with the order turned round: the DCA group comes
        // first and the member channel second.
        for (int dca = 0; dca < AllData::DcaCount; ++dca)
            add(MT_SEND, CH_DCA, dca, k, i);
    }
    for (int dca = 0; dca < AllData::DcaCount; ++dca) {
        add(MT_VOL, CH_DCA, dca);
        add(MT_MUTE, CH_DCA, dca);
    }
    add(MT_LINK, -1);
    add(MT_CHARGE, -1);
    add(MT_NETWORK, -1);
    return out;
}

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. They share the global AllData
// model, so each test that depends on it fills it again rather than relying on what an earlier one
// left.
class TestSimCodec : public QObject
{
    Q_OBJECT
private slots:
    void unitFramesByteForByte();
    void framesSurviveEveryCut();
    void junkAndBadSumsAreDropped();
    void stalledHeaderGivesWay();
    void everyPcCommandLandsInTheUnitState();
    void stateBlocksRoundTrip();
    // Qt Test calls the slot ending in _data to build the table, then runs the slot of the same
    // name once per row.
    void malformedCommandsChangeNothing_data();
    void malformedCommandsChangeNothing();
};

void TestSimCodec::unitFramesByteForByte()
{
    // The link tests and benchmarks take their unit frames from here: pin them to the wire.
    QCOMPARE(SimFrames::reply(9, hex("F70000")), hex("FD32E2090300F70000F7"));
    // A reply without payload ends after its two length bytes and has no sum byte, which makes it
    // six bytes long.
    QCOMPARE(SimFrames::reply(9, {}), hex("FD32E2090000"));
    // The length is sent low byte first, and the sum covers the payload alone: F1 + 00 + 7E = 16F,
    // of which the low byte 6F is kept.
    QCOMPARE(SimFrames::request(0xFF, hex("F1007E")), hex("AD2156FF0300F1007E6F"));
    // 300 bytes need both length bytes: 300 is 0x012C, sent as 2C 01. The frame is 6 + 300 + 1 =
    // 307 bytes, so the sum sits at offset 306. The sum itself is 300 * 128 = 38400, an exact
    // multiple of 256, and wraps to 0.
    const QByteArray long300(300, char(0x80));
    const QByteArray frame = SimFrames::request(1, long300);
    QCOMPARE(frame.left(6), hex("AD2156012C01"));
    QCOMPARE(frame.size(), 307);
    QCOMPARE(quint8(frame.back()), quint8(300 * 0x80 % 256));
    QCOMPARE(SimFrames::sumOffset(frame), 306);
    QCOMPARE(SimFrames::sumOffset(SimFrames::reply(1, {})), -1);
    QCOMPARE(SimFrames::hex(hex("ad0f")), QStringLiteral("AD 0F"));
}

void TestSimCodec::framesSurviveEveryCut()
{
    // Junk, a request whose payload holds the ack marker, an ack, a request: cut anywhere.
    const QByteArray first = requestFrame(7, hex("F2FB0100FD32E2AA"));
    const QByteArray ack = hex("FD32E209");
    const QByteArray last = requestFrame(8, hex("FFF7"));
    // The junk ends in AD21, the first two bytes of a request marker, and the real marker follows
    // at once. The reader has to drop the false start without losing the true one.
    const QByteArray stream = hex("0102AD21") + first + ack + last;
    // Both end cuts are included, so one of the two feeds gets an empty array at 0 and at the full
    // size.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        SimFrameReader reader;
        QList<SimFrameReader::Frame> got = reader.feed(stream.left(cut));
        got += reader.feed(stream.mid(cut));
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].raw, first);
        QCOMPARE(got[0].payload, hex("F2FB0100FD32E2AA"));
        QVERIFY(got[1].isAck);
        QCOMPARE(got[1].seq, quint8(9));
        QCOMPARE(got[2].payload, hex("FFF7"));
        QCOMPARE(reader.buffered(), 0);
    }
    // One byte per call is the hardest split: each marker, length and payload has to be collected
    // over many feeds.
    SimFrameReader bytewise;
    int count = 0;
    for (char c : stream)
        count += bytewise.feed(QByteArray(1, c)).size();
    QCOMPARE(count, 3);
}

void TestSimCodec::junkAndBadSumsAreDropped()
{
    SimFrameReader reader;
    QByteArray broken = requestFrame(3, hex("010102BE"));
    // Raises the sum byte by one, from C2 to C3, leaving header, length and payload intact, so
    // only the sum check can reject the frame.
    broken[broken.size() - 1] = char(broken.back() + 1);
    const QByteArray good = requestFrame(4, hex("010102BF"));
    const QList<SimFrameReader::Frame> got = reader.feed(hex("00112233") + broken + good);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].seq, quint8(4));
    QCOMPARE(reader.badSums(), 1);
    // Bytes that cannot begin a marker must not pile up in the buffer.
    QVERIFY(reader.feed(hex("99887766554433")).isEmpty());
    QCOMPARE(reader.buffered(), 0);
    // A header with an empty payload is no frame.
    QVERIFY(reader.feed(hex("AD21560100000000")).isEmpty());
    // Whatever the reader kept of the empty header must not swallow the next good frame.
    QCOMPARE(reader.feed(good).size(), 1);
}

void TestSimCodec::stalledHeaderGivesWay()
{
    // A header whose 500 bytes never come must not hold back the good frame behind it.
    SimFrameReader reader;
    const QByteArray good = requestFrame(5, hex("F57F"));
    // F4 01 is 0x01F4, or 500. Only 2 stray bytes and the 9-byte good frame follow, so a reader
    // that simply waited for the announced length would return nothing from this call.
    const QList<SimFrameReader::Frame> got = reader.feed(hex("AD215601F401") + hex("0102") + good);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].payload, hex("F57F"));
}

void TestSimCodec::everyPcCommandLandsInTheUnitState()
{
    std::mt19937 rng(42);
    for (int round = 0; round < 3; ++round) {
        randomModel(rng);
        // A fresh unit each round, so values left by the previous round cannot hide a command that
        // was not applied.
        DeviceState unit;
        const QList<QByteArray> payloads = everyParameterPayload();
        for (const QByteArray &p : payloads) {
            QVERIFY2(!p.isEmpty(), "the builder made nothing");
            QVERIFY2(SimCommandDecoder::apply(unit, p) == SimCommandDecoder::Applied,
                     p.toHex(' ').constData());
        }
        for (int n = 0; n < AllData::ChannelCount; ++n) {
            // The model had the same bytes cleared in randomModel; doing it on the unit's side too
            // leaves only carried bytes to compare.
            clearUncarried(unit.AllChData[n], n == 26);
            for (int b = 0; b < int(sizeof(ChData)); ++b) {
                // Comparing byte by byte lets the failure message name the record and offset,
                // which point to the field a command missed.
                const auto want = reinterpret_cast<const quint8 *>(&AllData::AllChData[n])[b];
                const auto got = reinterpret_cast<const quint8 *>(&unit.AllChData[n])[b];
                if (want != got)
                    QFAIL(qPrintable(QStringLiteral("record %1 byte %2: %3, want %4")
                                         .arg(n)
                                         .arg(b)
                                         .arg(got)
                                         .arg(want)));
            }
        }
        QCOMPARE(memcmp(unit.DCA, AllData::DCA, sizeof unit.DCA), 0);
        // The link table goes out as the pairs read: outside a linked pair, "not linked".
        for (int i = 0; i < AllData::LinkCount; ++i)
            QCOMPARE(unit.Link[i],
                     AllData::linkedPartner(i) >= 0 ? AllData::Link[i] : int(AllData::NotLinked));
        for (int n = 0; n < AllData::ChannelCount; ++n)
            QCOMPARE(unit.MaxVol[n], AllData::MaxVol[n]);
        QCOMPARE(unit.ChargeState, AllData::ChargeState);
        QCOMPARE(unit.DeviceIp, AllData::DeviceIp);
        QCOMPARE(unit.NetMask, AllData::NetMask);
        QCOMPARE(unit.Gateway, AllData::Gateway);
    }
}

void TestSimCodec::stateBlocksRoundTrip()
{
    std::mt19937 rng(7);
    randomModel(rng);
    DeviceState unit;
    QCOMPARE(SimCommandDecoder::apply(unit, AllData::buildPayload(MT_STATE, 0)),
             SimCommandDecoder::Applied);
    // The overload with an argument serialises the unit and the one without serialises the global
    // model, so equal bytes mean the full state survived both directions.
    QCOMPARE(AllData::fullState(unit), AllData::fullState());

    // A second, empty unit: the first already holds the full state, so block commands that did
    // nothing would still pass on it.
    DeviceState blocks;
    for (const Channel &ch : allChannels()) {
        QCOMPARE(SimCommandDecoder::apply(blocks,
                                          AllData::buildPayload(MT_STATE, 15, ch.kind, ch.index)),
                 SimCommandDecoder::Applied);
        QCOMPARE(AllData::eqBlock(blocks, ch.kind, ch.index), AllData::eqBlock(ch.kind, ch.index));
    }
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(SimCommandDecoder::apply(blocks, AllData::buildPayload(MT_STATE, 51, CH_INPUT, i)),
                 SimCommandDecoder::Applied);
        QCOMPARE(AllData::channelBlock(blocks, i), AllData::channelBlock(i));
    }
}

void TestSimCodec::malformedCommandsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("short fader") << hex("010102");
    // Index 0x10 is 16, the first past the sixteen inputs numbered 0 to 15.
    QTest::newRow("input 17") << hex("01011055");
    QTest::newRow("no such kind") << hex("01030055");
    QTest::newRow("DCA 5") << hex("020B047F");
    QTest::newRow("band 15") << hex("04070F0100C8000AE803");
    QTest::newRow("band cut short") << hex("0407030100C8");
    // Aux index 06 is one past the last of the six outputs, 0 to 5.
    QTest::newRow("aux send 7") << hex("210100050664");
    QTest::newRow("send pre to fx") << hex("22010004007F");
    QTest::newRow("unknown eq sub") << hex("0409010055");
    QTest::newRow("short full state") << hex("F200") + QByteArray(100, 1);
    QTest::newRow("eq block of a DCA") << hex("F2040B00") + QByteArray(98, 1);
    QTest::newRow("channel block of aux") << hex("F2FB0500") + QByteArray(132, 1);
    QTest::newRow("short wah") << hex("BF03040001");
    QTest::newRow("fx section 8") << hex("BF08040001020304050607080900");
    // The third byte counts the source and the targets together. It promises 5 entries, but only
    // 00 01 02 03 follow.
    QTest::newRow("copy short") << hex("F6010500010203");
    QTest::newRow("copy to input 20") << hex("F60102001F");
    QTest::newRow("short link table") << hex("F9C8C8");
    QTest::newRow("short network") << hex("D1C0A80158");
}

void TestSimCodec::malformedCommandsChangeNothing()
{
    QFETCH(QByteArray, payload);
    std::mt19937 rng(3);
    randomModel(rng);
    DeviceState unit;
    // Loads random state first, so that a partial write by the bad command is likely to show
    // against it.
    SimCommandDecoder::apply(unit, AllData::buildPayload(MT_STATE, 0));
    // Taken before the bad command and compared afterwards; joining the user mode image and the
    // full state lets a change visible in either one fail the test.
    const QByteArray before = AllData::saveUserMode(unit, 1) + AllData::fullState(unit);
    QCOMPARE(SimCommandDecoder::apply(unit, payload), SimCommandDecoder::Malformed);
    QCOMPARE(AllData::saveUserMode(unit, 1) + AllData::fullState(unit), before);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSimCodec)
#include "tst_sim_codec.moc"
