// The suffix a user-mode file is saved with, so that the load dialog's filter lists it, and a
// mode file saved under a bare name found by that filter and read back into the model.
#include "share/alldata.h"
#include "share/filtersuffix.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The dialog's filter form, a label with its pattern in brackets; both tests take the suffix out
// of this one string.
const QString kFilter = QStringLiteral("Lumen Files(*.lmx)");

// Copies the bytes of the whole channel array, so the snapshot stays as it was when the model is
// reset or loaded later. sizeof must see the array itself: through a pointer it would give the
// pointer's width.
QByteArray channelBytes()
{
    return QByteArray(reinterpret_cast<const char *>(AllData::AllChData),
                      int(sizeof AllData::AllChData));
}
} // namespace

class TstFilterSuffix : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs these two by name: suffix() runs once for each row that suffix_data() adds, so
    // renaming one means renaming both.
    void suffix_data();
    void suffix();
    void savedModeIsListedAndReadBack();
};

void TstFilterSuffix::suffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("saved");
    QTest::newRow("bare name") << "/home/u/data/mode_c" << kFilter << "/home/u/data/mode_c.lmx";
    QTest::newRow("relative") << "mode_c" << kFilter << "mode_c.lmx";
    QTest::newRow("has the suffix") << "data/mode_c.lmx" << kFilter << "data/mode_c.lmx";
    // Text after a dot in the file name counts as a suffix, even one the filter does not list.
    QTest::newRow("another suffix stays") << "data/mode.v2" << kFilter << "data/mode.v2";
    // A lone dot at the end is completed, not doubled: "mode_c." becomes "mode_c.lmx", not
    // "mode_c..lmx".
    QTest::newRow("trailing dot") << "data/mode_c." << kFilter << "data/mode_c.lmx";
    // Only a dot behind the last separator counts; the one in "data.old" must not pass for a
    // suffix.
    QTest::newRow("dotted directory") << "data.old/mode_c" << kFilter << "data.old/mode_c.lmx";
    QTest::newRow("hidden name stays") << "data/.mode" << kFilter << "data/.mode";
    QTest::newRow("windows path") << "C:\\data\\mode_c" << kFilter << "C:\\data\\mode_c.lmx";
    QTest::newRow("two patterns: the first") << "mode_c"
                                             << "Modes (*.lmx *.bin)"
                                             << "mode_c.lmx";
    QTest::newRow("any file") << "mode_c"
                              << "All (*)"
                              << "mode_c";
    QTest::newRow("no pattern") << "mode_c"
                                << ""
                                << "mode_c";
    QTest::newRow("empty path") << "" << kFilter << "";
    QTest::newRow("a directory") << "data/" << kFilter << "data/";
}

void TstFilterSuffix::suffix()
{
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QFETCH(QString, saved);
    QCOMPARE(withFilterSuffix(path, filter), saved);
}

// Saved under "mode_c" as the save command writes it: the dialog's pattern finds the file,
// and loading it gives back the model that was saved.
void TstFilterSuffix::savedModeIsListedAndReadBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AllData::applyStartupDefaults();
    // Two values off their defaults make the snapshot differ from a freshly reset model.
    AllData::AllChData[3].Vol = 77;
    AllData::AllChData[20].EqGain[4] = 222;
    const QByteArray saved = channelBytes();
    const QByteArray image = AllData::saveUserMode(2);

    QSaveFile file(withFilterSuffix(dir.filePath("mode_c"), kFilter));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(image), qint64(image.size()));
    // QSaveFile writes to a temporary file and gives it the final name on commit, so the listing
    // must come after this.
    QVERIFY(file.commit());
    QCOMPARE(QDir(dir.path()).entryList({"*.lmx"}, QDir::Files), QStringList{"mode_c.lmx"});

    // Resetting first proves the load: without it the last comparison would hold even if
    // loadUserMode() changed nothing.
    AllData::applyStartupDefaults();
    QVERIFY(channelBytes() != saved);
    QFile back(dir.filePath("mode_c.lmx"));
    QVERIFY(back.open(QIODevice::ReadOnly));
    QByteArray bytes = back.readAll();
    QCOMPARE(bytes, image);
    QVERIFY(AllData::loadUserMode(2, bytes));
    QCOMPARE(channelBytes(), saved);
}

QTEST_GUILESS_MAIN(TstFilterSuffix)
#include "tst_filtersuffix.moc"
