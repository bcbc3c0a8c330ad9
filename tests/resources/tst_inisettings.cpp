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
        QSettings raw(iniPath(), QSettings::IniFormat);
        QCOMPARE(raw.allKeys(), QStringList{QStringLiteral("config/IP")});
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
