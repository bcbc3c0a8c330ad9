// The user-mode image: written to a real file and read back, and every cut of it.
#include "codecfixture.h"

#include <QTemporaryDir>
#include <QtTest>

using fixture::hex;

namespace {

// 3 + 11016 + 216 + 16 bytes. The seven volume limits after them bring a whole image to 11258.
constexpr int kWithoutLimits = 11251; // header, records, DCAs and links

} // namespace

// Saves and loads the image through two sets of functions, one working on the global model and one
// on a DeviceState passed in. The loader takes what it used off the front of the caller's array,
// and the tests check that remainder as well as the model.
class TstUserMode : public QObject
{
    Q_OBJECT
private slots:
    void init() { fixture::clearModel(); }

    void startupImage();
    void fileRoundTrip();
    void wrongModeRefused();
    void everyTruncation();
    void randomImages();
};

void TstUserMode::startupImage()
{
    AllData::applyStartupDefaults();
    const QByteArray image = AllData::saveUserMode(2);
    QCOMPARE(image.size(), 11258);
    QCOMPARE(image.left(3), hex({0x0A, 0x02, 0x02}));
    // Records are stored as their raw memory, so a change to the record struct also changes the
    // file format.
    QCOMPARE(image.mid(3, 11016),
             QByteArray(reinterpret_cast<const char *>(AllData::AllChData), 11016));
    QCOMPARE(image.mid(11019, 216), QByteArray(reinterpret_cast<const char *>(AllData::DCA), 216));
    QCOMPARE(image.mid(11235, 16), QByteArray(16, char(0xC8)));
    // One byte for each of the limits of channels 20 to 26, the aux outputs and main.
    QCOMPARE(image.mid(11251, 7), QByteArray(7, char(0xFA)));
    QCOMPARE(AllData::saveUserMode(0x105).at(2), char(0x05)); // low byte of the mode
}

void TstUserMode::fileRoundTrip()
{
    // A fixed seed repeats the same data on each run, so a failure can be reproduced.
    QRandomGenerator rng(5);
    DeviceState saved;
    fixture::fillRandom(saved, rng);
    fixture::restore(saved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mode.lmx"));
    {
        // The block ends the life of the file object, which flushes and closes it before the file
        // is opened again for reading.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(AllData::saveUserMode(2)), qint64(11258));
    }

    DeviceState other;
    fixture::fillRandom(other, rng);
    // Fills the model with different values, so the comparisons below can only succeed through the
    // load.
    fixture::restore(other);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();
    QVERIFY(AllData::loadUserMode(2, data));
    QVERIFY(data.isEmpty()); // consumed

    const DeviceState got = fixture::snapshot();
    QVERIFY(std::memcmp(got.AllChData, saved.AllChData, sizeof got.AllChData) == 0);
    QVERIFY(std::memcmp(got.DCA, saved.DCA, sizeof got.DCA) == 0);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(got.Link[i], saved.Link[i]); // bytes read unsigned
    // Only the limits from 20 on are in the image. Those below keep what the model held before the
    // load.
    for (int n = 0; n < 27; ++n)
        QCOMPARE(got.MaxVol[n], n >= 20 ? saved.MaxVol[n] : other.MaxVol[n]);
    QCOMPARE(got.CurrentMode, other.CurrentMode); // not in the image
    QCOMPARE(got.ChargeState, other.ChargeState);

    // Extra bytes after the image stay with the caller.
    QByteArray longer = AllData::saveUserMode(2) + "tail";
    QVERIFY(AllData::loadUserMode(2, longer));
    QCOMPARE(longer, QByteArray("tail"));
}

void TstUserMode::wrongModeRefused()
{
    fixture::fillPattern();
    QByteArray image = AllData::saveUserMode(2);
    const QByteArray copy = image;
    fixture::clearModel();
    const DeviceState before = fixture::snapshot();
    // Three refusals, each with one thing wrong: the requested mode, the first header byte, then
    // the second. The copy puts the first byte right before the second is spoilt.
    QVERIFY(!AllData::loadUserMode(3, image));
    image[0] = 0x0B;
    QVERIFY(!AllData::loadUserMode(2, image));
    image = copy;
    image[1] = 0x03;
    QVERIFY(!AllData::loadUserMode(2, image));
    QVERIFY(fixture::sameState(before, fixture::snapshot()));
}

// Cut short of the link table: refused, model and data untouched (no half-loaded model).
// Cut within the limits: loaded, limits kept. Whole: everything loaded.
void TstUserMode::everyTruncation()
{
    QRandomGenerator rng(17);
    DeviceState saved;
    fixture::fillRandom(saved, rng);
    const QByteArray image = AllData::saveUserMode(saved, 2);
    DeviceState start;
    fixture::fillRandom(start, rng);

    DeviceState target = start;
    // Tries each length from nothing to the whole image, both ends included.
    for (int len = 0; len <= image.size(); ++len) {
        QByteArray data = image.left(len);
        const bool ok = AllData::loadUserMode(target, 2, data);
        if (len < kWithoutLimits) {
            // Joined in one condition so that the failure message can name the length.
            if (ok || !fixture::sameState(target, start) || data.size() != len)
                QFAIL(qPrintable(QStringLiteral("cut at %1 changed the model").arg(len)));
            continue;
        }
        QVERIFY(ok);
        QVERIFY(std::memcmp(target.AllChData, saved.AllChData, sizeof target.AllChData) == 0);
        QVERIFY(std::memcmp(target.DCA, saved.DCA, sizeof target.DCA) == 0);
        QVERIFY(std::memcmp(target.Link, saved.Link, sizeof target.Link) == 0);
        // Limits are taken as a group. With 3 of the 7 bytes present, at length 11254, none is
        // loaded.
        const DeviceState &limits = len == image.size() ? saved : start;
        QVERIFY(std::memcmp(target.MaxVol + 20, limits.MaxVol + 20, 7 * sizeof(int)) == 0);
        QVERIFY(std::memcmp(target.MaxVol, start.MaxVol, 20 * sizeof(int)) == 0);
        // Those 3 bytes then stay in the caller's array. A whole image leaves nothing.
        QCOMPARE(data.size(), len == image.size() ? 0 : len - kWithoutLimits);
        // Back to the starting state, so a later cut cannot pass on values loaded by an earlier
        // one.
        target = start;
    }

    // The model forms behave alike.
    fixture::restore(start);
    // Byte 11119: the channel records are complete here, so a loader that copied as it went would
    // already have changed them.
    QByteArray cut = image.left(11019 + 100); // in the middle of the DCA records
    QVERIFY(!AllData::loadUserMode(2, cut));
    QVERIFY(fixture::sameState(start, fixture::snapshot()));
}

void TstUserMode::randomImages()
{
    QRandomGenerator rng(23);
    DeviceState target;
    for (int round = 0; round < 300; ++round) {
        QByteArray data = fixture::randomBytes(rng, rng.bounded(0, 11300));
        // Three random bytes would hardly ever match the header, so about half of the images are
        // given it to reach the length check.
        if (data.size() >= 3 && rng.bounded(2)) {
            data[0] = 0x0A;
            data[1] = 0x02;
            data[2] = 0x02;
        }
        // Worked out before the call, because loading consumes the data.
        const bool expected = data.size() >= kWithoutLimits && data.startsWith("\x0A\x02\x02");
        QCOMPARE(AllData::loadUserMode(target, 2, data), expected);
    }
}

QTEST_GUILESS_MAIN(TstUserMode)
#include "tst_usermode.moc"
