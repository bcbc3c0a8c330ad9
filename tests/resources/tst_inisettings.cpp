#include "share/inisettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestIniSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString iniPath() const { return dir.filePath(QStringLiteral("translations/user.ini")); }

    static QByteArray fileText(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    // A path no settings object of this process has seen: Qt caches what it read of a file.
    QString freshPath()
    {
        static int n = 0;
        return dir.filePath(QStringLiteral("fresh%1.ini").arg(++n));
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        QFile::remove(iniPath());
    }

    void missingFileReadsEmptyAndIsNotCreated()
    {
        QString value = QStringLiteral("stale");
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QVERIFY(value.isEmpty());
        QVERIFY(!QFile::exists(iniPath()));
    }

    void writeCreatesDirectoryAndConfigGroup()
    {
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.2")));
        const QByteArray text = fileText(iniPath());
        QVERIFY2(text.contains("[config]"), text.constData());
        QVERIFY2(text.contains("IP=127.0.0.2"), text.constData());

        QString value;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.2"));
        // Nothing outside the group.
        QCOMPARE(text, QByteArray("[config]\nIP=127.0.0.2\n"));
    }

    void secondWriteReplacesTheValue()
    {
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.2")));
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.7")));
        const QByteArray text = fileText(iniPath());
        QCOMPARE(text.count("IP="), 1);
        QString value;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.7"));
    }

    void presentButEmptyEntryReadsEmpty()
    {
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QString()));
        QString value = QStringLiteral("stale");
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QVERIFY(value.isEmpty());
    }

    void readsFileWrittenByHand()
    {
        QDir().mkpath(QFileInfo(iniPath()).absolutePath());
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[other]\nIP=127.0.0.99\n[config]\nIP=127.0.0.20\n");
        f.close();
        QString value;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.20"));
        QVERIFY(readIni(iniPath(), QStringLiteral("Mask"), value));
        QVERIFY(value.isEmpty());
    }

    void userLinesKeptByteForByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("address");  // what the file holds
        QTest::addColumn<QByteArray>("after"); // once 127.0.0.9 is saved
        const QByteArray own = QByteArrayLiteral("; Einstellungen für das Mischpult – 调音台设置\n"
                                                 "[config]\n"
                                                 "Name=Müller 中文\n"
                                                 "中文键=值\n"
                                                 "IP=127.0.0.2\n"
                                                 "\n"
                                                 "[其他]\n"
                                                 "Größe = 12 ; Kommentar\n");
        QByteArray ownAfter = own;
        ownAfter.replace("IP=127.0.0.2", "IP=127.0.0.9");
        QTest::newRow("comments, keys and groups of the user") << own << "127.0.0.2" << ownAfter;
        const QByteArray windows = QByteArrayLiteral(
            "\xEF\xBB\xBF; Notizen: Büro\r\n[config]\r\nIP = 127.0.0.2   \r\nOrt=Zürich\r\n");
        QByteArray windowsAfter = windows;
        windowsAfter.replace("IP = 127.0.0.2   ", "IP = 127.0.0.9");
        QTest::newRow("byte-order mark, CR LF, blanks around")
            << windows << "127.0.0.2" << windowsAfter;
        QTest::newRow("group without the address")
            << QByteArray("; 注释\n[config]\nName=Müller\n\n[其他]\nx=1\n") << ""
            << QByteArray("; 注释\n[config]\nName=Müller\nIP=127.0.0.9\n\n[其他]\nx=1\n");
        QTest::newRow("no group yet, no last line end")
            << QByteArray("; 注释\n[其他]\nx=1") << ""
            << QByteArray("; 注释\n[其他]\nx=1\n\n[config]\nIP=127.0.0.9\n");
        QTest::newRow("address in another group only")
            << QByteArray("[other]\nIP=127.0.0.99\n[config]\nIP=127.0.0.20\n") << "127.0.0.20"
            << QByteArray("[other]\nIP=127.0.0.99\n[config]\nIP=127.0.0.9\n");
    }

    // A settings file the user added lines to by hand (a comment, keys and a group in Chinese
    // and German): the address reads from it, and saving another changes that value alone;
    // every other byte stays. Qt's own INI reader, with the UTF-8 codec, reads the result.
    void userLinesKeptByteForByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, address);
        QFETCH(QByteArray, after);
        writeFile(iniPath(), before);
        QString value;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, address);
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.9")));
        QCOMPARE(fileText(iniPath()), after);
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.9"));

        const QString copy = freshPath();
        writeFile(copy, after);
        QSettings qt(copy, QSettings::IniFormat);
        qt.setIniCodec("UTF-8");
        QCOMPARE(qt.value(QStringLiteral("config/IP")).toString(), QStringLiteral("127.0.0.9"));
        if (after.contains("Name=Müller 中文"))
            QCOMPARE(qt.value(QStringLiteral("config/Name")).toString(),
                     QStringLiteral("Müller 中文"));
    }

    void valuesAsQtWritesThem_data()
    {
        QTest::addColumn<QString>("value");
        for (const char *v : {"127.0.0.2", "", " blanks ", "a;b", "a,b", "a=b", "quote\"d",
                              "back\\slash", "tab\there",
                              "x\x01"
                              "1",
                              "@at", "Müller 中文"})
            QTest::newRow(v) << QString::fromUtf8(v);
    }

    // Any value is written as Qt's INI writer with the UTF-8 codec writes it, and read back
    // as it was; so is a value an older settings object wrote with no codec (\x escapes).
    void valuesAsQtWritesThem()
    {
        QFETCH(QString, value);
        const QString qtUtf8 = freshPath();
        const QString qtPlain = freshPath();
        {
            QSettings qt(qtUtf8, QSettings::IniFormat);
            qt.setIniCodec("UTF-8");
            qt.setValue(QStringLiteral("config/IP"), value);
            QSettings old(qtPlain, QSettings::IniFormat);
            old.setValue(QStringLiteral("config/IP"), value);
        }
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(fileText(iniPath()), fileText(qtUtf8));
        QString read;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), read));
        QCOMPARE(read, value);
        QVERIFY(readIni(qtPlain, QStringLiteral("IP"), read));
        QCOMPARE(read, value);
    }

    // What the program wrote before (the address alone, through a settings object without a
    // codec) reads the same, and saving the same address leaves it byte for byte.
    void fileOfEarlierVersionsReadsTheSame()
    {
        {
            QSettings old(iniPath(), QSettings::IniFormat);
            old.setValue(QStringLiteral("config/IP"), QStringLiteral("127.0.0.2"));
        }
        const QByteArray before = fileText(iniPath());
        QCOMPARE(before, QByteArray("[config]\nIP=127.0.0.2\n"));
        QString value;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.2"));
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.2")));
        QCOMPARE(fileText(iniPath()), before);
    }

    // Each save is read back at once, however soon after the one before and however alike
    // the files (no cached copy of an earlier one).
    void quickSavesReadBack()
    {
        for (const char *ip : {"127.0.0.2", "127.0.0.7", "127.0.0.2", "127.0.0.3"}) {
            QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QString(ip)));
            QString value;
            QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
            QCOMPARE(value, QString(ip));
        }
    }

    void emptyPathOrKeyIsRefused()
    {
        QString value = QStringLiteral("stale");
        QVERIFY(!readIni(QString(), QStringLiteral("IP"), value));
        QVERIFY(value.isEmpty());
        value = QStringLiteral("stale");
        QVERIFY(!readIni(iniPath(), QString(), value));
        QVERIFY(value.isEmpty());

        QVERIFY(!writeIni(iniPath(), QString(), QStringLiteral("1.2.3.4")));
        QVERIFY(!QFile::exists(iniPath()));
        const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
        QVERIFY(!writeIni(QString(), QStringLiteral("IP"), QStringLiteral("1.2.3.4")));
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), before);
    }

    void failedWriteIsReported_data()
    {
        QTest::addColumn<QString>("path");
        // A regular file where the directory should be: the directory cannot be created.
        QTest::newRow("parent is a file") << dir.filePath(QStringLiteral("plain/user.ini"));
        // The path names a directory: there is no file to write.
        QTest::newRow("path is a directory") << dir.filePath(QStringLiteral("adir"));
    }

    void failedWriteIsReported()
    {
        QFETCH(QString, path);
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("adir")));

        QVERIFY(!writeIni(path, QStringLiteral("IP"), QStringLiteral("1.2.3.4")));
        // The lost value must not come back from a cached settings object either.
        QString value;
        QVERIFY(readIni(path, QStringLiteral("IP"), value));
        QCOMPARE(value, QString());
    }

    void readOnlyFileIsReported()
    {
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.2")));
        QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QFile probe(iniPath());
        const bool writable = probe.open(QIODevice::ReadWrite);
        probe.close();
        if (writable) {
            QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QSKIP("file permissions are not enforced for this user");
        }
        QVERIFY(!writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.9")));
        QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString value;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.2"));
    }

    void buildDate_data()
    {
        QTest::addColumn<QString>("compiler");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one-digit day") << "Feb  4 2023"
                                       << "2023.02.04";
        QTest::newRow("two-digit day") << "Feb 20 2023"
                                       << "2023.02.20";
        QTest::newRow("December") << "Dec 31 1999"
                                  << "1999.12.31";
        QTest::newRow("garbage") << "not a date"
                                 << "";
        QTest::newRow("no such day") << "Feb 30 2023"
                                     << "";
    }

    void buildDate()
    {
        QFETCH(QString, compiler);
        QFETCH(QString, expected);
        QCOMPARE(buildDateText(compiler), expected);
    }

    void buildDateOfThisBuild()
    {
        const QString text = buildDateText();
        QVERIFY(QDate::fromString(text, QStringLiteral("yyyy.MM.dd")).isValid());
    }
};

QTEST_GUILESS_MAIN(TestIniSettings)
#include "tst_inisettings.moc"
