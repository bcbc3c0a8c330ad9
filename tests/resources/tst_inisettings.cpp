/*
 * Checks reading and saving of single entries in the config group of an INI file, and the
 * conversion of a compiler's date text. QSettings is the yardstick: raw bytes go into a file, the
 * functions under test and a fresh QSettings read them, and both must agree. After a save the new
 * address must read back with the rest kept, or the save must fail and leave the file alone. The
 * tests share one temporary directory and mostly one path, cleared by init before each test and
 * data row.
 */
#include "share/inisettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestIniSettings : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files left by one test are still there for the next.
    // Its destructor deletes the directory with its contents.
    QTemporaryDir dir;
    QString iniPath() const { return dir.filePath(QStringLiteral("translations/user.ini")); }

    static QByteArray fileText(const QString &path)
    {
        // A file that can't be opened gives the same empty result as an empty one, so tests that
        // care whether the file exists ask QFile::exists instead.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        // A failed check in here marks the running test as failed but returns from this helper
        // alone; the calling test carries on.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    // A path no settings object of this process has seen: Qt caches what it read of a file.
    QString freshPath()
    {
        // Static, so the count goes on across tests and data rows and no number comes twice in one
        // run.
        static int n = 0;
        return dir.filePath(QStringLiteral("fresh%1.ini").arg(++n));
    }
    // What a QSettings of earlier versions reads from a file holding these bytes.
    QString qtReads(const QByteArray &bytes)
    {
        const QString path = freshPath();
        writeFile(path, bytes);
        // A list of several texts does not convert to one string, so toString gives an empty
        // result. That is why the list rows in the table expect "" as the address.
        return QSettings(path, QSettings::IniFormat).value(QStringLiteral("config/IP")).toString();
    }
    // Every entry but the address, as QSettings reads them.
    QMap<QString, QVariant> qtEntries(const QByteArray &bytes)
    {
        const QString path = freshPath();
        writeFile(path, bytes);
        QSettings qt(path, QSettings::IniFormat);
        QMap<QString, QVariant> entries;
        // Leaves the address out so that the maps from before and after a save can be compared as
        // a whole.
        for (const QString &k : qt.allKeys())
            if (!k.isEmpty() && k != QLatin1String("config/IP"))
                entries.insert(k, qt.value(k));
        return entries;
    }

private slots:
    // Qt Test calls this before each test and each data row. It removes the file but not the
    // translations folder around it, and QFile::remove does not delete a directory, so a test that
    // makes a folder at this path has to remove it itself.
    void init()
    {
        QVERIFY(dir.isValid());
        QFile::remove(iniPath());
    }

    void missingFileReadsEmptyAndIsNotCreated()
    {
        // The old content shows that a read clears the result even if there is no file. A missing
        // file counts as success with an empty value, not as an error.
        QString value = QStringLiteral("stale");
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QVERIFY(value.isEmpty());
        QVERIFY(!QFile::exists(iniPath()));
    }

    void writeCreatesDirectoryAndConfigGroup()
    {
        // In declaration order the translations folder does not exist yet, since the test before
        // this one only reads. writeIni has to create it. Later tests find it in place.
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
        // Counting is needed because reading back would not show an appended entry: of two entries
        // with the same key, the last one wins.
        QCOMPARE(text.count("IP="), 1);
        QString value;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.7"));
    }

    void presentButEmptyEntryReadsEmpty()
    {
        // The null string is stored as an entry without a value. Reading it gives the same result
        // as a missing entry: true and an empty string.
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

    // Hand-written files, each read as QSettings reads it and then saved with 127.0.0.3:
    // only the address's value changes (or its entry is added), or, where that cannot be done
    // without damage, the save is refused and the file stays byte for byte.
    void handWrittenFiles_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("address");  // what QSettings reads from it
        QTest::addColumn<QByteArray>("after"); // once 127.0.0.3 is saved; empty: refused
        // The file with its last "from" turned into the new address.
        auto with = [](QByteArray text, const QByteArray &from) {
            return text.replace(text.lastIndexOf(from), from.size(), "127.0.0.3");
        };
        auto row = [&](const char *name, const QByteArray &before, const QString &address,
                       const QByteArray &after) {
            QTest::newRow(name) << before << address << after;
        };
        auto inPlace = [&](const char *name, const QByteArray &before, const QString &address,
                           const QByteArray &from = "127.0.0.9") {
            row(name, before, address, with(before, from));
        };
        // The empty array marks a refused save, so no row can use it to expect an empty file.
        const QByteArray refused;

        inPlace("plain", "[config]\nIP=127.0.0.9\n", "127.0.0.9");
        inPlace("CR line ends", "; my unit\r[config]\rIP=127.0.0.9\r", "127.0.0.9");
        inPlace("CR LF, byte-order mark, blanks around",
                "\xEF\xBB\xBF; Notizen: B\xC3\xBCro\r\n[config]\r\nIP = 127.0.0.9   \r\n"
                "Ort=Z\xC3\xBCrich\r\n",
                "127.0.0.9");
        inPlace("mixed line ends", "[config]\r\nA=1\rIP=127.0.0.9\n", "127.0.0.9");
        inPlace("comment after the value", "[config]\nIP=127.0.0.9 ; the rack unit\n", "127.0.0.9");
        inPlace("comment after a tab", "[config]\nIP=127.0.0.9\t; x\n", "127.0.0.9");
        inPlace("comment right after", "[config]\nIP=127.0.0.9;rack\n", "127.0.0.9");
        // A quote inside a comment opens nothing. If it did, the value would run on into the next
        // line and a save would swallow Name=1.
        inPlace("comment with a quote", "[config]\nIP=127.0.0.9 ;\"\nName=1\n", "127.0.0.9");
        inPlace("blanks around the key", "[config]\n  IP  =  127.0.0.9  \n", "127.0.0.9");
        // The quotes belong to the old value and go with it: the saved line is IP=127.0.0.3.
        inPlace("quoted", "[config]\nIP=\"127.0.0.9\"\n", "127.0.0.9", "\"127.0.0.9\"");
        inPlace("quoted with ';'", "[config]\nIP=\"127.0.0.9;x\"\n", "127.0.0.9;x",
                "\"127.0.0.9;x\"");
        // Inside quotes a line end is part of the value, so the replaced text covers two lines and
        // Name=1 must still start on a line of its own.
        inPlace("quoted over two lines", "[config]\nIP=\"127.0.0.9\n\"\nName=1\n", "127.0.0.9\n",
                "\"127.0.0.9\n\"");
        // A backslash before the line end joins the two lines, so 127.0. and 0.9 read as one
        // address. A save has to replace both halves, or 0.9 would be left as a stray line.
        inPlace("continued by a backslash", "[config]\nIP=127.0.\\\n0.9\nName=1\n", "127.0.0.9",
                "127.0.\\\n0.9");
        inPlace("continued by a backslash, CR LF", "[config]\r\nIP=127.0.\\\r\n0.9\r\n",
                "127.0.0.9", "127.0.\\\r\n0.9");
        // The backslash is replaced but the line end behind it stays, so the file still ends with
        // a line end.
        inPlace("backslash at the end", "[config]\nIP=127.0.0.9\\\n", "127.0.0.9", "127.0.0.9\\");
        // The escape adds a real NUL character, so the expected address has ten characters. It is
        // built with QChar(0) because a C string would end there.
        inPlace("\\x escape ending in NUL", "[config]\nIP=127.0.0.9\\x0\n",
                QStringLiteral("127.0.0.9") + QChar(0), "127.0.0.9\\x0");
        // Hexadecimal 39 is the character 9; in the next row, octal 61, 62 and 67 are 1, 2 and 7.
        inPlace("\\x escape", "[config]\nIP=127.0.0.\\x39\n", "127.0.0.9", "127.0.0.\\x39");
        inPlace("octal escapes", "[config]\nIP=\\61\\62\\67.0.0.9\n", "127.0.0.9",
                "\\61\\62\\67.0.0.9");
        inPlace("% escape in the key", "[config]\n%49P=127.0.0.9\n", "127.0.0.9");
        inPlace("%U escape in the key", "[config]\n%U0049P=127.0.0.9\n", "127.0.0.9");
        inPlace("% escape in the group", "[%63onfig]\nIP=127.0.0.9\n", "127.0.0.9");
        // This row and the next three are headers that QSettings still takes as the config group.
        // The save must accept them in the same way and not add a second group.
        inPlace("group without ']'", "[config\nIP=127.0.0.9\n", "127.0.0.9");
        inPlace("blanks in the group", "[ config ]\nIP=127.0.0.9\n", "127.0.0.9");
        inPlace("comment after the group", "[config] ; the unit\nIP=127.0.0.9\n", "127.0.0.9");
        inPlace("text after the group", "[config]x\nIP=127.0.0.9\n", "127.0.0.9");
        // The length is passed because a C string would stop at the NUL: 9 bytes of header, 14 for
        // the first entry and 13 for the second make 36.
        inPlace("NUL in another key", QByteArray("[config]\nI\0P=127.0.0.8\nIP=127.0.0.9\n", 36),
                "127.0.0.9");
        inPlace("@ByteArray", "[config]\nIP=@ByteArray(127.0.0.9)\n", "127.0.0.9",
                "@ByteArray(127.0.0.9)");
        const QByteArray variant = "@Variant(\\0\\0\\0\\n\\0\\0\\0\\x12\\0\\x31\\0\\x32\\0\\x37\\0."
                                   "\\0\\x30\\0.\\0\\x30\\0.\\0\\x39)";
        inPlace("@Variant of a text", "[config]\nIP=" + variant + "\n", "127.0.0.9", variant);
        inPlace("@Variant of a number", "[config]\nIP=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "5",
                "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)");
        inPlace("@@", "[config]\nIP=@@127\n", "@127", "@@127");
        // Reads as empty although the entry exists, so it is replaced in place and no second IP
        // line is added.
        inPlace("@Invalid()", "[config]\nIP=@Invalid()\n", "", "@Invalid()");
        // The comma makes this a list, which has no single text. The save replaces the whole list,
        // not just its first address.
        inPlace("a list", "[config]\nIP=127.0.0.9, 127.0.0.8\n", "", "127.0.0.9, 127.0.0.8");
        inPlace("a list of one", "[config]\nIP=127.0.0.9,\n", "", "127.0.0.9,");
        // Without a byte-order mark each byte is read as one Latin-1 character, so E9 is one
        // letter and the UTF-8 pair in the next row becomes two. The row after that has the mark,
        // and there the same pair is one letter.
        inPlace("Latin-1 byte", "[config]\nIP=127.0.0.9\xE9\n", "127.0.0.9\xC3\xA9",
                "127.0.0.9\xE9");
        inPlace("UTF-8 without a mark", "[config]\nIP=127.0.0.9\xC3\xA9\n",
                "127.0.0.9\xC3\x83\xC2\xA9", "127.0.0.9\xC3\xA9");
        inPlace("UTF-8 with a mark", "\xEF\xBB\xBF[config]\nIP=127.0.0.9\xC3\xA9\n",
                "127.0.0.9\xC3\xA9", "127.0.0.9\xC3\xA9");
        inPlace("twice in the group", "[config]\nIP=127.0.0.8\nIP=127.0.0.9\n", "127.0.0.9");
        inPlace("the group twice", "[config]\nIP=127.0.0.8\n[a]\nx=1\n[config]\nIP=127.0.0.9\n",
                "127.0.0.9");
        // A second config section adds to the first and does not replace it, so the entry in the
        // first one still counts.
        inPlace("the group again without it",
                "[config]\nIP=127.0.0.9\n[a]\nx=1\n[config]\nName=x\n", "127.0.0.9");
        inPlace("a group named alike", "[config]\nIP=127.0.0.9\n[configA]\nx=1\n", "127.0.0.9");
        inPlace("a comment line with a quote", "; it's \"quoted\n[config]\nIP=127.0.0.9\n",
                "127.0.0.9");
        // An empty value gives "with" nothing to search for, so these rows spell out the result.
        // The address goes right behind the '=', and the blank before a comment stays.
        row("empty value", "[config]\nIP=\n", "", "[config]\nIP=127.0.0.3\n");
        row("empty value, a comment", "[config]\nIP= ; c\n", "", "[config]\nIP=127.0.0.3 ; c\n");
        // User text in UTF-8 without a mark, which must survive a save byte for byte. The literal
        // is split before the last "e" because that letter would otherwise be taken as another
        // digit of the \x9F escape.
        const QByteArray own = "; Einstellungen f\xC3\xBCr das Mischpult \xE2\x80\x93 "
                               "\xE8\xB0\x83\xE9\x9F\xB3\xE5\x8F\xB0\xE8\xAE\xBE\xE7\xBD\xAE\n"
                               "[config]\nName=M\xC3\xBCller \xE4\xB8\xAD\xE6\x96\x87\n"
                               "\xE4\xB8\xAD\xE6\x96\x87\xE9\x94\xAE=\xE5\x80\xBC\n"
                               "IP=127.0.0.9\n\n[\xE5\x85\xB6\xE4\xBB\x96]\n"
                               "Gr\xC3\xB6\xC3\x9F"
                               "e = 12 ; Kommentar\n";
        inPlace("comments, keys and groups of the user", own, "127.0.0.9");

        // No entry that QSettings reads: one is added, the rest kept.
        row("empty file", "", "", "[config]\nIP=127.0.0.3\n");
        // The mark has to remain the first bytes of the file, so the new group goes behind it.
        row("byte-order mark only", "\xEF\xBB\xBF", "", "\xEF\xBB\xBF[config]\nIP=127.0.0.3\n");
        // The new entry goes right behind the last entry of the group, ahead of the blank line
        // that sets off the next one.
        row("group without the address", "; c\n[config]\nName=x\n\n[other]\nx=1\n", "",
            "; c\n[config]\nName=x\nIP=127.0.0.3\n\n[other]\nx=1\n");
        // The added line takes the line end the file already uses, here a lone CR.
        row("group without the address, CR", "[config]\rName=x\r", "",
            "[config]\rName=x\rIP=127.0.0.3\r");
        row("no last line end", "[config]\nName=x", "", "[config]\nName=x\nIP=127.0.0.3\n");
        // x=1 has no line end, so one is added first. Then come a blank line and the new group;
        // without the line end the header would become part of the value of x.
        row("no group yet", "; c\n[other]\nx=1", "",
            "; c\n[other]\nx=1\n\n[config]\nIP=127.0.0.3\n");
        row("no group yet, CR LF", "[other]\r\nx=1\r\n", "",
            "[other]\r\nx=1\r\n\r\n[config]\r\nIP=127.0.0.3\r\n");
        row("address in another group only", "[other]\nIP=127.0.0.99\n", "",
            "[other]\nIP=127.0.0.99\n\n[config]\nIP=127.0.0.3\n");
        row("address before any group", "IP=127.0.0.9\n[config]\n", "",
            "IP=127.0.0.9\n[config]\nIP=127.0.0.3\n");
        row("address in [General]", "[General]\nIP=127.0.0.9\n", "",
            "[General]\nIP=127.0.0.9\n\n[config]\nIP=127.0.0.3\n");
        row("config\\IP in [General]", "[General]\nconfig\\IP=127.0.0.9\n", "",
            "[General]\nconfig\\IP=127.0.0.9\n\n[config]\nIP=127.0.0.3\n");
        // Key and group names are case-sensitive here: ip and [Config] are other entries, so they
        // stay and a new one is added beside them.
        row("key in other letters", "[config]\nip=127.0.0.9\n", "",
            "[config]\nip=127.0.0.9\nIP=127.0.0.3\n");
        row("group in other letters", "[Config]\nIP=127.0.0.9\n", "",
            "[Config]\nIP=127.0.0.9\n\n[config]\nIP=127.0.0.3\n");
        // A line without '=' is not an entry. The new line goes right after the last real entry
        // or, as here, after the header, which puts it above the old IP line.
        row("key without '='", "[config]\nIP\n", "", "[config]\nIP=127.0.0.3\nIP\n");
        row("NUL inside the key", QByteArray("[config]\nI\0P=127.0.0.9\n", 23), "",
            QByteArray("[config]\nI\0P=127.0.0.9\nIP=127.0.0.3\n", 36));
        row("group in brackets twice", "[[config]]\nIP=127.0.0.9\n", "",
            "[[config]]\nIP=127.0.0.9\n\n[config]\nIP=127.0.0.3\n");
        row("a comment line", "[config]\n; IP=127.0.0.8\n", "",
            "[config]\nIP=127.0.0.3\n; IP=127.0.0.8\n");

        // Nowhere that QSettings reads: the file stays as it is.
        row("a subgroup hides the group", "[config]\nIP=127.0.0.9\n[config\\A]\nx=1\n", "",
            refused);
        // Here the subgroup has no entries, and its header alone is enough to hide the address. A
        // new value in [config] could not be read back, so the save must fail.
        row("an empty subgroup hides it", "[config]\nIP=127.0.0.9\n[config/A]\n", "", refused);
        // The open quote takes in the lines after it, so the IP line is part of Name's value. A
        // line added at the end would end up in there as well.
        row("an open quote runs to the end", "[config]\nName=\"abc\nIP=127.0.0.9\n", "", refused);
        // Notepad's "Unicode": QSettings reads nothing of it; bytes put into it would be
        // other characters.
        auto utf16 = [](const char *text, bool bigEndian, bool mark) {
            const QString s = QString::fromUtf8(text);
            QByteArray b = mark ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray();
            for (const QChar c : s) {
                // Splits each character into two bytes, whose order depends on the byte order: '['
                // is 0x005B, stored as 5B 00 in little-endian and 00 5B in big-endian.
                const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
                b.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
            }
            return b;
        };
        row("UTF-16", utf16("[config]\r\nIP=127.0.0.9\r\n", false, true), "", refused);
        row("UTF-16 big-endian", utf16("[config]\r\nIP=127.0.0.9\r\n", true, true), "", refused);
        row("UTF-16 without a mark", utf16("[config]\nIP=127.0.0.9\n", false, false), "", refused);
        row("UTF-16 without the address", utf16("; \xE8\xAE\xBE\xE7\xBD\xAE\r\n", false, true), "",
            refused);
    }

    // Each file both ways the copy that QSettings reads can be kept.
    void handWrittenFiles()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, address);
        QFETCH(QByteArray, after);
        // Checks the table itself first: the expected address must be what the QSettings in use
        // really reads.
        QCOMPARE(qtReads(before), address);
        for (const bool inMemory : {true, false}) {
            setIniCopiesInMemory(inMemory);
            // The switch stays set after the call, so the guard puts it back at the end of each
            // pass, also when a failed check returns early.
            const auto back = qScopeGuard([] { setIniCopiesInMemory(true); });
            writeFile(iniPath(), before);
            QString value;
            // Uses readIniEntry because its status tells a file that was read from one that was
            // unreadable; readIni gives true for both.
            QCOMPARE(readIniEntry(iniPath(), QStringLiteral("IP"), value), IniRead::Read);
            QCOMPARE(value, address);
            QCOMPARE(fileText(iniPath()), before); // reading changes nothing

            const bool saved =
                writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.3"));
            if (after.isEmpty()) {
                QVERIFY(!saved);
                QCOMPARE(fileText(iniPath()), before);
                // Moves on to the other way of keeping the copy, so a refusal is checked in both.
                continue;
            }
            QVERIFY(saved);
            QCOMPARE(fileText(iniPath()), after);
            QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
            QCOMPARE(value, QStringLiteral("127.0.0.3"));
        }
        if (after.isEmpty())
            return;
        // Reads the expected bytes through QSettings from a fresh path. The loop has shown that
        // the saved file equals them, so this covers the saved file too.
        QCOMPARE(qtReads(after), QStringLiteral("127.0.0.3"));
        // Every other entry reads as before.
        QCOMPARE(qtEntries(after), qtEntries(before));
    }

    // Files put together at random from the pieces hand-edited files are made of: each reads
    // as QSettings reads it, and a save either reads back with every other entry as it was,
    // or leaves the file byte for byte.
    void randomFiles()
    {
        // Includes damaged pieces on purpose, such as open quotes, a trailing backslash and
        // headers without a bracket, because their effect depends on what happens to follow them.
        const QList<QByteArray> pieces = {"[config]",
                                          "[config",
                                          "[Config]",
                                          "[%63onfig]",
                                          "[ config ]",
                                          "[other]",
                                          "[General]",
                                          "[config\\A]",
                                          "; IP=127.0.0.8",
                                          "; it's",
                                          "IP=127.0.0.9",
                                          "IP = 127.0.0.9 ; c",
                                          "ip=127.0.0.9",
                                          "%49P=127.0.0.9",
                                          "IP=\"127.0.0.9",
                                          "\"",
                                          "IP=127.0.\\",
                                          "IP=@ByteArray(127.0.0.9)",
                                          "IP=",
                                          "IP",
                                          "Name=\"a;b\"",
                                          "Name=x,y",
                                          "config\\IP=127.0.0.9",
                                          QByteArray("I\0P=1", 6),
                                          "Key=\\x0",
                                          "x=1",
                                          "",
                                          "  ",
                                          "="};
        // The empty end glues two pieces into one line: "x=1" followed by "IP=" becomes "x=1IP=".
        const QList<QByteArray> ends = {"\n", "\r\n", "\r", ""};
        // The fixed seed gives the same 500 files on each run, so a failure can be repeated.
        QRandomGenerator random(39);
        // Counted so that the check at the end can tell whether both outcomes came up; without it,
        // a writeIni that refused each file would pass.
        int saved = 0, refused = 0;
        for (int n = 0; n < 500; ++n) {
            QByteArray before = random.bounded(5) == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
            // The upper bound is exclusive, so a file has one to seven pieces.
            for (int i = random.bounded(1, 8); i > 0; --i)
                before +=
                    pieces.at(random.bounded(pieces.size())) + ends.at(random.bounded(ends.size()));
            // Percent encoding keeps line ends, NULs and other control bytes visible in a failure
            // message.
            const QByteArray shown = "file " + before.toPercentEncoding();
            writeFile(iniPath(), before);
            QString value;
            QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
            QVERIFY2(value == qtReads(before), shown.constData());
            if (!writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.3"))) {
                QVERIFY2(fileText(iniPath()) == before, shown.constData());
                ++refused;
                continue;
            }
            const QByteArray after = fileText(iniPath());
            QVERIFY2(qtReads(after) == QStringLiteral("127.0.0.3"), shown.constData());
            QVERIFY2(qtEntries(after) == qtEntries(before), shown.constData());
            ++saved;
        }
        // The pieces give both kinds often.
        QVERIFY(saved > 250 && refused > 10);
    }

    // A file changed on disk at the same size and time stamp is read as it is now (a
    // QSettings on the file itself hands back what it read before).
    void changeOfTheSameSizeAndTimeIsRead()
    {
        // Both contents have the same length, so once the time stamp is set back, only the bytes
        // tell the two files apart.
        writeFile(iniPath(), "[config]\nIP=127.0.0.2\n");
        const QDateTime stamp = QFileInfo(iniPath()).lastModified();
        QString value;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.2"));
        writeFile(iniPath(), "[config]\nIP=127.0.0.7\n");
        QFile file(iniPath());
        // setFileTime needs an open file, and ReadWrite opens it without cutting off its content.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        file.close();
        // Makes sure the old stamp really is in place. If the file system had stored another time,
        // the test would no longer cover the case it is for.
        QCOMPARE(QFileInfo(iniPath()).lastModified(), stamp);
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.7"));
    }

    // 50 MB of the user's lines before the group: read as QSettings reads it, and a save
    // changes the address alone.
    void largeFile()
    {
        QByteArray before;
        // 51 << 20 is 53,477,376 bytes, enough for the lines and the group at the end without
        // growing the buffer on the way.
        before.reserve(51 << 20);
        const QByteArray line = "; a note the user keeps, long enough to fill the file quickly\n";
        while (before.size() < 50 * 1000 * 1000)
            before += line;
        before += "[config]\nIP=127.0.0.9 ; the rack\n";
        writeFile(iniPath(), before);
        QString value;
        // A file of about 50 million bytes must still be read, while the 65 MiB one in
        // notASettingsFile must be refused. A size limit has to lie between the two.
        QCOMPARE(readIniEntry(iniPath(), QStringLiteral("IP"), value), IniRead::Read);
        QCOMPARE(value, QStringLiteral("127.0.0.9"));
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.3")));
        // Turns the original bytes into the expected ones; 9 is the length of the old address.
        before.replace(before.lastIndexOf("127.0.0.9"), 9, "127.0.0.3");
        QVERIFY(fileText(iniPath()) == before);
    }

    // What is no settings file is left alone, and a read of it never waits.
    void notASettingsFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("device") << "device";
        QTest::newRow("folder") << "folder";
        QTest::newRow("larger than any settings file") << "huge";
    }

    void notASettingsFile()
    {
        QFETCH(QString, kind);
        QString path = iniPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (kind == "pipe") {
            // Opening a pipe to read normally waits until someone opens it to write. Nobody does
            // here, so a read that simply opened the path would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "device") {
            // Reading this device never reaches an end. It belongs to the system, so it is neither
            // created, written nor removed here.
            path = QStringLiteral("/dev/zero");
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[config]\nIP=127.0.0.9\n");
            // 65 << 20 is 68,157,440 bytes. The start of the file is a valid entry, so it is the
            // size that makes it unreadable.
            QVERIFY(file.resize(65 << 20)); // the rest reads as NULs
        }
        const QFileInfo before(path);
        QString value;
        QCOMPARE(readIniEntry(path, QStringLiteral("IP"), value), IniRead::Unreadable);
        QVERIFY(value.isEmpty());
        // The plain form still gives true here, as for a missing file; callers that need the
        // difference have to use readIniEntry.
        QVERIFY(readIni(path, QStringLiteral("IP"), value));
        if (kind != "device")
            QVERIFY(!writeIni(path, QStringLiteral("IP"), QStringLiteral("127.0.0.3")));
        const QFileInfo after(path);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.lastModified(), before.lastModified());
        QCOMPARE(after.isFile(), before.isFile());
        // The pipe and the folder must still be there to be removed, which shows they were not
        // replaced. Removing them also clears the path for the next row.
        if (kind == "pipe" || kind == "folder")
            QVERIFY(kind == "pipe" ? QFile::remove(path) : QDir().rmdir(path));
        else if (kind == "huge")
            QFile::remove(path);
    }

    void valuesAsQtWritesThem_data()
    {
        QTest::addColumn<QString>("value");
        // Characters with a special meaning in the format: blanks, separators, quotes, escapes,
        // control characters and a leading @. Two of the literals are split because the character
        // after \x01 or \x7F would be read as another hexadecimal digit.
        for (const char *v : {"127.0.0.2", "", " blanks ", "a;b", "a,b", "a=b", "quote\"d",
                              "back\\slash", "tab\there",
                              "x\x01"
                              "1",
                              "@at", "M\xC3\xBCller \xE4\xB8\xAD\xE6\x96\x87",
                              "\x7F"
                              "f"})
            QTest::newRow(v) << QString::fromUtf8(v);
    }

    // Any value is written as QSettings writes it (no codec set, as every earlier version
    // wrote the file) and read back as it was, also from a file that names its encoding.
    void valuesAsQtWritesThem()
    {
        QFETCH(QString, value);
        const QString qtPlain = freshPath();
        {
            // The inner block matters: the QSettings destructor writes the file, so it must have
            // run before the bytes are compared.
            QSettings old(qtPlain, QSettings::IniFormat);
            old.setValue(QStringLiteral("config/IP"), value);
        }
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(fileText(iniPath()), fileText(qtPlain));
        QString read;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), read));
        QCOMPARE(read, value);

        // With the mark in the file the value may be encoded differently from the case above, so
        // this part compares what is read back and not the bytes.
        writeFile(iniPath(), "\xEF\xBB\xBF[config]\nIP=x\n");
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), value));
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), read));
        QCOMPARE(read, value);
    }

    // What the program wrote before (the address alone, through a settings object without a
    // codec) reads the same, and saving the same address leaves it byte for byte.
    void fileOfEarlierVersionsReadsTheSame()
    {
        {
            // Again in its own block, so that the file is written out before it is read.
            QSettings old(iniPath(), QSettings::IniFormat);
            old.setValue(QStringLiteral("config/IP"), QStringLiteral("127.0.0.2"));
        }
        const QByteArray before = fileText(iniPath());
        QCOMPARE(before, QByteArray("[config]\nIP=127.0.0.2\n"));
        QString value;
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.2"));
        // Saving an unchanged address must not reformat anything, so the bytes are compared once
        // more.
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.2")));
        QCOMPARE(fileText(iniPath()), before);
    }

    // Each save is read back at once, however soon after the one before and however alike
    // the files (no cached copy of an earlier one).
    void quickSavesReadBack()
    {
        // The addresses are equally long and the first one comes back as the third, so neither the
        // file size nor a value seen before tells a current result from an old one.
        for (const char *ip : {"127.0.0.2", "127.0.0.7", "127.0.0.2", "127.0.0.3"}) {
            QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QString(ip)));
            QString value;
            QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
            QCOMPARE(value, QString(ip));
        }
    }

    void emptyPathOrKeyIsRefused()
    {
        // Unlike a missing file, an empty path or key is an error: the result is false, but the
        // value is emptied all the same.
        QString value = QStringLiteral("stale");
        QVERIFY(!readIni(QString(), QStringLiteral("IP"), value));
        QVERIFY(value.isEmpty());
        value = QStringLiteral("stale");
        QVERIFY(!readIni(iniPath(), QString(), value));
        QVERIFY(value.isEmpty());

        QVERIFY(!writeIni(iniPath(), QString(), QStringLiteral("1.2.3.4")));
        QVERIFY(!QFile::exists(iniPath()));
        // With an empty path a file could end up in the current directory, so its listing, hidden
        // names included, has to be the same afterwards.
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
        // Sets up both obstacles for each row. In the second row they exist already, which does no
        // harm: the file is opened again and mkpath accepts an existing folder.
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("adir")));

        QVERIFY(!writeIni(path, QStringLiteral("IP"), QStringLiteral("1.2.3.4")));
        // The lost value must not come back from a cached settings object either.
        QString value;
        // A path that can't be read still gives true with an empty value, the same as a missing
        // file.
        QVERIFY(readIni(path, QStringLiteral("IP"), value));
        QCOMPARE(value, QString());
    }

    void readOnlyFileIsReported()
    {
        QVERIFY(writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.2")));
        QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QFile probe(iniPath());
        // A user such as root may write in spite of the permissions. Opening as ReadWrite tests
        // that without changing the content.
        const bool writable = probe.open(QIODevice::ReadWrite);
        probe.close();
        if (writable) {
            // Gives the write permission back first, because QSKIP leaves the function at once.
            QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QSKIP("file permissions are not enforced for this user");
        }
        QVERIFY(!writeIni(iniPath(), QStringLiteral("IP"), QStringLiteral("127.0.0.9")));
        QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString value;
        // The failed save must leave the old address in the file.
        QVERIFY(readIni(iniPath(), QStringLiteral("IP"), value));
        QCOMPARE(value, QStringLiteral("127.0.0.2"));
    }

    void buildDate_data()
    {
        QTest::addColumn<QString>("compiler");
        QTest::addColumn<QString>("expected");
        // The compiler's date pads a one-digit day with a second blank, while the result has a
        // leading zero: "Feb  4 2023" becomes 2023.02.04.
        QTest::newRow("one-digit day") << "Feb  4 2023"
                                       << "2023.02.04";
        QTest::newRow("two-digit day") << "Feb 20 2023"
                                       << "2023.02.20";
        QTest::newRow("December") << "Dec 31 1999"
                                  << "1999.12.31";
        // Text that is no date and a day the month does not have both give an empty string.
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
        // Without an argument the result depends on when the program was built, so only its form
        // can be checked, not a fixed value.
        const QString text = buildDateText();
        QVERIFY(QDate::fromString(text, QStringLiteral("yyyy.MM.dd")).isValid());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestIniSettings)
#include "tst_inisettings.moc"
