// Channel kinds, joinChannel / splitChannel, channel word, MessageCtl, ComData,
// chTypeName and the meta-type registrations.
#include "share/alldata.h"
#include "share/channel.h"
#include "share/channelkinds.h"
#include "share/comdata.h"
#include "share/messagectl.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <cstring>

namespace {

// Expected layout, written out here rather than taken from channelKinds(), whose rows leave out
// the DCA and OTG kinds.
struct Kind
{
    int type;
    int count;
    // Flat number of index 0. Each row starts where the one before ends, as in 20 + 6 = 26, so the
    // seven rows fill 0 to 31 without a gap.
    int firstFlat;
};
// The seven channel kinds: kind byte, number of channels, first flatChannel.
const Kind kinds[] = {{CH_INPUT, 16, 0}, {CH_DIGITAL, 2, 16}, {CH_FX, 2, 18}, {CH_AUX, 6, 20},
                      {CH_MAIN, 1, 26},  {CH_DCA, 4, 27},     {CH_OTG, 1, 31}};

// Lets the unknown-kind test skip the bytes that do have a flat number.
bool isKind(int type)
{
    for (const Kind &k : kinds)
        if (k.type == type)
            return true;
    return false;
}

} // namespace

// Sends a ComData& through a queued connection, the way MainWindow::sigDisposeData reaches
// the send queue's thread.
class FrameSender : public QObject
{
    Q_OBJECT
signals:
    // The parameter is a non-const reference, so a queued connection looks for a meta-type
    // registered under the name "ComData&".
    void sigDisposeData(QString address, ComData &data);
};

// Lives in a worker thread and records what arrived; the test reads the plain fields only after
// that thread has ended.
class FrameReceiver : public QObject
{
    Q_OBJECT
public:
    QString address;
    ComData received;
    // Null until the slot has run, then the thread it ran in; this is the signal the test waits
    // for.
    QAtomicPointer<QThread> thread;
public slots:
    void onDisposeData(QString addr, ComData &data)
    {
        address = addr;
        received = data;
        // Written after received was taken, to show whether the slot's argument is the sender's
        // own object.
        data.data = QByteArray("changed by receiver");
        // Stored last and with release order, so whoever loads the pointer with acquire also sees
        // the fields written before it.
        thread.storeRelease(QThread::currentThread());
    }
};

// QtTest runs the slots in the order declared here, calling each _data slot before its test
// instead of as a test of its own.
class TstChannel : public QObject
{
    Q_OBJECT
private slots:
    void kindTableCoversEveryRecord();
    void linkedPartner_data();
    void linkedPartner();
    // Runs before all the tests despite its place in the list.
    void initTestCase();

    void join_data();
    void join();
    void joinUnknownKindsGiveMinusOne();
    void split_data();
    void split();
    void joinSplitRoundTripEveryPair();
    void splitJoinRoundTripEveryFlat();

    void channelWord_data();
    void channelWord();
    void messageCtlLayoutFormsChannelWord();
    void messageCtlDefaultsAndCopy();
    void comDataFields();

    void chTypeName_data();
    void chTypeName();

    void metaTypeRegistrations();
    void queuedComDataReferenceIsCopied();
};

// The meta-type and queued-signal tests depend on this: Qt refuses to queue an argument whose type
// name is not registered.
void TstChannel::initTestCase()
{
    // The registrations, in the order main makes them.
    qRegisterMetaType<ComData>("ComData&");
    qRegisterMetaType<ComData>("ComData");
    qRegisterMetaType<MessageCtl>("MessageCtl");
}

// Kinds and results are plain numbers instead of CH_ constants, so a changed constant shows up as
// a failing row.
void TstChannel::join_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("flat");
    QTest::newRow("input 0") << 1 << 0 << 0;
    QTest::newRow("input 15") << 1 << 15 << 15;
    QTest::newRow("digital 0") << 2 << 0 << 16;
    QTest::newRow("digital 1") << 2 << 1 << 17;
    QTest::newRow("fx 0") << 4 << 0 << 18;
    QTest::newRow("fx 1") << 4 << 1 << 19;
    QTest::newRow("aux 0") << 5 << 0 << 20;
    QTest::newRow("aux 5") << 5 << 5 << 25;
    QTest::newRow("main 0") << 10 << 0 << 26;
    // The main and OTG kinds have one channel each, and their index does not enter the result.
    QTest::newRow("main index ignored") << 10 << 3 << 26;
    QTest::newRow("dca 0") << 11 << 0 << 27;
    QTest::newRow("dca 3") << 11 << 3 << 30;
    QTest::newRow("otg 0") << 15 << 0 << 31;
    QTest::newRow("otg index ignored") << 15 << 7 << 31;
    QTest::newRow("kind 3") << 3 << 0 << -1;
    QTest::newRow("kind 0") << 0 << 5 << -1;
    QTest::newRow("kind 12") << 12 << 1 << -1;
    // Index 20 of the input kind runs on into the aux range: the result 20 is also aux 0. Callers
    // have to keep the index in range themselves.
    QTest::newRow("no range check") << 1 << 20 << 20;
    // Only the low byte of each argument counts: 0x101 becomes kind 1, 0x305 becomes kind 5 with
    // 20 + 1 = 21, and index 0x102 becomes 2.
    QTest::newRow("low byte of kind") << 0x101 << 2 << 2;
    QTest::newRow("low byte of kind, aux") << 0x305 << 1 << 21;
    QTest::newRow("low byte of index") << 1 << 0x102 << 2;
    // As a byte, -1 is 255, so this can never be mistaken for the -1 that means an unknown kind;
    // for DCA the sum is 255 + 27 = 282.
    QTest::newRow("index unsigned") << 1 << -1 << 255;
    QTest::newRow("dca index unsigned") << 11 << -1 << 255 + 27;
}

void TstChannel::join()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(int, flat);
    QCOMPARE(joinChannel(type, index), flat);
}

// Goes through all 256 kind bytes and skips the seven real ones. Index 255 is included because a
// kind that simply added it would give a large number, not -1.
void TstChannel::joinUnknownKindsGiveMinusOne()
{
    for (int type = 0; type < 256; ++type) {
        if (isKind(type))
            continue;
        for (int index : {0, 1, 5, 255})
            QVERIFY2(joinChannel(type, index) == -1, qPrintable(QString::number(type)));
    }
}

// The rows sit at both ends of each range, where a wrong comparison would show. From 32 upwards
// the result is kind 0 with index 0.
void TstChannel::split_data()
{
    QTest::addColumn<int>("flat");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::newRow("0") << 0 << 1 << 0;
    QTest::newRow("15") << 15 << 1 << 15;
    QTest::newRow("16") << 16 << 2 << 0;
    QTest::newRow("17") << 17 << 2 << 1;
    QTest::newRow("18") << 18 << 4 << 0;
    QTest::newRow("19") << 19 << 4 << 1;
    QTest::newRow("20") << 20 << 5 << 0;
    QTest::newRow("25") << 25 << 5 << 5;
    QTest::newRow("26") << 26 << 10 << 0;
    QTest::newRow("27") << 27 << 11 << 0;
    QTest::newRow("30") << 30 << 11 << 3;
    QTest::newRow("31") << 31 << 15 << 0;
    QTest::newRow("32") << 32 << 0 << 0;
    QTest::newRow("1000") << 1000 << 0 << 0;
    // Signed comparisons: anything below 0 is "up to 15", the index its low byte.
    QTest::newRow("-1") << -1 << 1 << 255;
    // The low byte of -256 is 0, so this looks just like input 0.
    QTest::newRow("-256") << -256 << 1 << 0;
}

void TstChannel::split()
{
    QFETCH(int, flat);
    QFETCH(int, type);
    QFETCH(int, index);
    // No row expects 0xEE, so an output that splitChannel fails to write makes the comparison
    // fail.
    quint8 t = 0xEE, i = 0xEE;
    splitChannel(flat, t, i);
    QCOMPARE(int(t), type);
    QCOMPARE(int(i), index);
}

// Join followed by split must return the same pair, and the flat number must match the table.
// Together with the count of 32 this shows that no two pairs share a number.
void TstChannel::joinSplitRoundTripEveryPair()
{
    int pairs = 0;
    for (const Kind &k : kinds) {
        for (int index = 0; index < k.count; ++index) {
            const int flat = joinChannel(k.type, index);
            QCOMPARE(flat, k.firstFlat + index);
            // Index 0 is a valid result, so i starts at 0xEE; kind 0 is in no row, so 0 serves for
            // t.
            quint8 t = 0, i = 0xEE;
            splitChannel(flat, t, i);
            QCOMPARE(int(t), k.type);
            QCOMPARE(int(i), index);
            ++pairs;
        }
    }
    QCOMPARE(pairs, 32);
}

// The opposite direction, which would catch a flat number that splits into a kind or index
// joinChannel maps elsewhere.
void TstChannel::splitJoinRoundTripEveryFlat()
{
    for (int flat = 0; flat <= 31; ++flat) {
        quint8 t = 0, i = 0;
        splitChannel(flat, t, i);
        QCOMPARE(joinChannel(t, i), flat);
    }
}

// The kind is the low byte and the index the high byte: DCA 3 is 3 × 256 + 11 = 0x030B.
void TstChannel::channelWord_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("word");
    QTest::newRow("input 0") << 1 << 0 << 0x0001;
    QTest::newRow("input 15") << 1 << 15 << 0x0F01;
    QTest::newRow("aux 5") << 5 << 5 << 0x0505;
    QTest::newRow("dca 3") << 11 << 3 << 0x030B;
    QTest::newRow("fx 1") << 4 << 1 << 0x0104;
    QTest::newRow("index 255") << 2 << 255 << 0xFF02;
}

void TstChannel::channelWord()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(int, word);
    // The leading :: is required, since inside the class the plain name means this test slot.
    QCOMPARE(int(::channelWord(quint8(type), quint8(index))), word);
}

// Fixes the order of the fields in memory, so reordering or widening them in MessageCtl fails
// here.
void TstChannel::messageCtlLayoutFormsChannelWord()
{
    // chType and chIndex are adjacent, in this order, so read together (low byte first)
    // they are the channel word.
    MessageCtl m;
    m.chType = CH_AUX;
    m.chIndex = 4;
    const auto *base = reinterpret_cast<const unsigned char *>(&m);
    const auto *typeByte = reinterpret_cast<const unsigned char *>(&m.chType);
    const auto *indexByte = reinterpret_cast<const unsigned char *>(&m.chIndex);
    // No padding may come between the two bytes, or the two-byte read below would take in the
    // wrong one.
    QCOMPARE(indexByte - typeByte, 1);
    QVERIFY(reinterpret_cast<const unsigned char *>(&m.type) == base);
    QVERIFY(typeByte > reinterpret_cast<const unsigned char *>(&m.type));
    QVERIFY(reinterpret_cast<const unsigned char *>(&m.value) > indexByte);
    QVERIFY(reinterpret_cast<const unsigned char *>(&m.dstType) >
            reinterpret_cast<const unsigned char *>(&m.value));
    QVERIFY(reinterpret_cast<const unsigned char *>(&m.dstIndex) >
            reinterpret_cast<const unsigned char *>(&m.dstType));
    QVERIFY(reinterpret_cast<const unsigned char *>(&m.list) >
            reinterpret_cast<const unsigned char *>(&m.dstIndex));
    // memcpy reads the pair without alignment or aliasing trouble. The bytes 05 04 give 0x0405 on
    // a host of either byte order, thanks to qFromLittleEndian.
    quint16 word = 0;
    std::memcpy(&word, typeByte, 2);
    QCOMPARE(qFromLittleEndian(word), ::channelWord(CH_AUX, 4));
    QCOMPARE(quint8(::channelWord(CH_AUX, 4)), m.chType);
    QCOMPARE(quint8(::channelWord(CH_AUX, 4) >> 8), m.chIndex);
}

// Field widths and signs are checked at compile time, defaults and copies at run time. value has
// to be signed because it starts at -1.
void TstChannel::messageCtlDefaultsAndCopy()
{
    static_assert(
        sizeof(MessageCtl::type) == 2 && std::is_signed<decltype(MessageCtl::type)>::value, "type");
    static_assert(sizeof(MessageCtl::value) == 4 &&
                      std::is_signed<decltype(MessageCtl::value)>::value,
                  "value");
    static_assert(std::is_unsigned<decltype(MessageCtl::chType)>::value &&
                      sizeof(MessageCtl::chType) == 1,
                  "chType");
    MessageCtl m;
    QCOMPARE(int(m.value), -1);
    m.type = 15;
    m.chType = CH_INPUT;
    m.chIndex = 3;
    m.value = 7;
    m.dstType = CH_AUX;
    m.dstIndex = 2;
    m.list.append(QVariant(42));
    const MessageCtl copy = m;
    QCOMPARE(int(copy.type), 15);
    QCOMPARE(int(copy.chType), int(CH_INPUT));
    QCOMPARE(int(copy.chIndex), 3);
    QCOMPARE(copy.value, 7);
    QCOMPARE(int(copy.dstType), int(CH_AUX));
    QCOMPARE(int(copy.dstIndex), 2);
    QCOMPARE(copy.list.size(), 1); // carried along with every copy
    // Through a QVariant, as a queued call would copy it.
    const QVariant v = QVariant::fromValue(m);
    const MessageCtl back = v.value<MessageCtl>();
    QCOMPARE(back.value, 7);
    QCOMPARE(int(back.dstIndex), 2);
    QCOMPARE(back.list.size(), 1);
}

// Both arrays start empty, and a copy carries both the frame and its acknowledgement.
void TstChannel::comDataFields()
{
    ComData c;
    QVERIFY(c.data.isEmpty());
    QVERIFY(c.ack.isEmpty());
    c.data = QByteArray::fromHex("fd32e201");
    c.ack = QByteArray::fromHex("fd32e201");
    ComData copy = c;
    QCOMPARE(copy.data, c.data);
    QCOMPARE(copy.ack, c.ack);
    // Field order: data, then ack.
    QVERIFY(reinterpret_cast<char *>(&c.ack) > reinterpret_cast<char *>(&c.data));
}

// The OTG kind has no name and gives an empty string, just as unknown kinds do.
void TstChannel::chTypeName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("input") << 1 << QStringLiteral("通道");
    QTest::newRow("digital") << 2 << QStringLiteral("数字");
    QTest::newRow("fx") << 4 << QStringLiteral("效果");
    QTest::newRow("aux") << 5 << QStringLiteral("辅助输出");
    QTest::newRow("main") << 10 << QStringLiteral("主输出");
    QTest::newRow("dca") << 11 << QStringLiteral("DCA");
    QTest::newRow("otg") << 15 << QString();
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("3") << 3 << QString();
    QTest::newRow("12") << 12 << QString();
    QTest::newRow("255") << 255 << QString();
}

void TstChannel::chTypeName()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    const QString got = AllData::chTypeName(type);
    QCOMPARE(got, name);
    // Null and empty strings count as the same answer here.
    QCOMPARE(got.isNull() || got.isEmpty(), name.isEmpty());
}

// Relies on initTestCase. Both names must lead to one type id, so a queued ComData& is stored as a
// ComData value.
void TstChannel::metaTypeRegistrations()
{
    const int comData = QMetaType::type("ComData");
    const int alias = QMetaType::type("ComData&");
    const int message = QMetaType::type("MessageCtl");
    QVERIFY(comData != QMetaType::UnknownType);
    QCOMPARE(alias, comData);
    QCOMPARE(comData, qMetaTypeId<ComData>());
    QCOMPARE(message, qMetaTypeId<MessageCtl>());
    // Both need construction and destruction by the meta-type system.
    ComData c;
    c.data = "frame";
    c.ack = "ack!";
    // Makes a heap copy of c through the alias id. It must be released by QMetaType::destroy with
    // the same id, so that the matching destructor runs.
    void *made = QMetaType::create(alias, &c);
    QVERIFY(made);
    QCOMPARE(static_cast<ComData *>(made)->data, QByteArray("frame"));
    QCOMPARE(static_cast<ComData *>(made)->ack, QByteArray("ack!"));
    QMetaType::destroy(alias, made);
    MessageCtl m;
    m.type = 4;
    void *madeMessage = QMetaType::create(message, &m);
    QCOMPARE(int(static_cast<MessageCtl *>(madeMessage)->type), 4);
    QMetaType::destroy(message, madeMessage);
}

// Sends one frame across threads and checks both ends: the receiver gets the original bytes, and
// its later write does not reach the sender.
void TstChannel::queuedComDataReferenceIsCopied()
{
    QThread worker;
    FrameSender sender;
    FrameReceiver receiver;
    // Moved before the thread starts, so the slot runs in the worker's event loop; the receiver
    // has no parent, which moveToThread requires.
    receiver.moveToThread(&worker);
    connect(&sender, &FrameSender::sigDisposeData, &receiver, &FrameReceiver::onDisposeData,
            Qt::QueuedConnection);
    worker.start();
    ComData frame;
    frame.data = QByteArray::fromHex("fd32e2070a");
    frame.ack = QByteArray::fromHex("fd32e207");
    emit sender.sigDisposeData(QStringLiteral("COM3"), frame);
    // The acquire load pairs with the slot's release store. Waiting here also makes sure the
    // queued call has run before the loop is told to quit.
    QTRY_VERIFY(receiver.thread.loadAcquire() == &worker);
    worker.quit();
    // The thread must have finished before its QThread is destroyed at the end of the test, and
    // before the receiver's fields are read here.
    worker.wait();
    QCOMPARE(receiver.address, QStringLiteral("COM3"));
    QCOMPARE(receiver.received.data, QByteArray::fromHex("fd32e2070a"));
    QCOMPARE(receiver.received.ack, QByteArray::fromHex("fd32e207"));
    // The slot received a copy: the sender's frame is untouched by the slot's write.
    QCOMPARE(frame.data, QByteArray::fromHex("fd32e2070a"));
}

// Every record 0..26 belongs to exactly one kind row, and the row agrees with joinChannel.
void TstChannel::kindTableCoversEveryRecord()
{
    // channelKinds hands back the table and writes its row count into rows.
    int rows = 0;
    const ChannelKind *table = channelKinds(rows);
    QCOMPARE(rows, 5);
    int covered = 0;
    for (int r = 0; r < rows; ++r) {
        const ChannelKind &k = table[r];
        // Addresses are compared, so both lookups must return the table's own row and not an equal
        // copy.
        QCOMPARE(channelKind(k.type), &k);
        for (int i = 0; i < k.count; ++i) {
            QCOMPARE(joinChannel(k.type, i), k.firstRecord + i);
            QCOMPARE(channelKindOfRecord(k.firstRecord + i), &k);
            ++covered;
        }
    }
    // 16 + 2 + 2 + 6 + 1 = 27 records; the flat numbers 27 to 31 of DCA and OTG have none, so
    // looking those kinds up gives null.
    QCOMPARE(covered, AllData::ChannelCount);
    QVERIFY(!channelKind(CH_DCA) && !channelKind(CH_OTG) && !channelKind(CH_NONE));
    QVERIFY(!channelKindOfRecord(-1) && !channelKindOfRecord(27) && !channelKindOfRecord(200));
    QCOMPARE(channelKind(CH_DIGITAL)->eqBands, 5);
    QCOMPARE(channelKind(CH_MAIN)->eqBands, 15);
    QVERIFY(channelKind(CH_MAIN)->stereoMeter && !channelKind(CH_AUX)->stereoMeter);
}

// Neighbours differ in the lowest bit: 2 ^ 1 is 3 and 3 ^ 1 is 2, while 1 and 2 are no pair. Only
// the first two rows hold entries that name each other; the others expect -1.
void TstChannel::linkedPartner_data()
{
    QTest::addColumn<int>("flat");
    QTest::addColumn<int>("link");        // Link[flat]
    QTest::addColumn<int>("partnerLink"); // Link[flat ^ 1]
    QTest::addColumn<int>("partner");
    const int off = AllData::NotLinked;
    QTest::newRow("CH3 and CH4 linked, from CH3") << 2 << 3 << 2 << 3;
    QTest::newRow("CH3 and CH4 linked, from CH4") << 3 << 2 << 3 << 2;
    QTest::newRow("not linked") << 2 << off << off << -1;
    QTest::newRow("only CH4 names CH3") << 3 << 2 << off << -1;
    QTest::newRow("only CH3 names CH4, asked for CH4") << 3 << off << 3 << -1;
    QTest::newRow("only CH5 names CH6") << 4 << 5 << off << -1;
    QTest::newRow("partner holds junk") << 4 << 5 << 57 << -1;
    // Channel 2 names 5 although its neighbour is 3, so the neighbour naming 2 is not enough.
    QTest::newRow("names a non-neighbour") << 2 << 5 << 2 << -1;
    QTest::newRow("junk 57") << 4 << 57 << off << -1;
    QTest::newRow("junk 255") << 6 << 255 << off << -1;
    QTest::newRow("itself") << 8 << 8 << off << -1;
    QTest::newRow("negative") << 1 << -1 << off << -1;
    // The entry names the right neighbour, 16 ^ 1 = 17, but 17 does not name 16 back.
    QTest::newRow("digital input") << 16 << 17 << off << -1;
    QTest::newRow("flat below range") << -1 << 0 << off << -1;
}

// A pair is linked exactly when its two entries name each other; anything a unit or a file
// brings otherwise (one-sided entries, junk) is no link and is never used as an index.
void TstChannel::linkedPartner()
{
    QFETCH(int, flat);
    QFETCH(int, link);
    QFETCH(int, partnerLink);
    QFETCH(int, partner);
    // The table is static and keeps what the previous row wrote, so each row starts from all
    // entries unlinked.
    for (int &l : AllData::Link)
        l = AllData::NotLinked;
    // The row with flat -1 must not write to the table; linkedPartner still gets the value and has
    // to reject it. For a valid flat, flat ^ 1 stays inside as long as LinkCount is even.
    if (flat >= 0 && flat < AllData::LinkCount) {
        AllData::Link[flat] = link;
        AllData::Link[flat ^ 1] = partnerLink;
    }
    QCOMPARE(AllData::linkedPartner(flat), partner);
}

QTEST_GUILESS_MAIN(TstChannel)
#include "tst_channel.moc"
