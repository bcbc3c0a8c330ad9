// Texts typed or pasted into the level and delay fields of every strip kind and of the level
// page, with Return, against the simulated unit over real UDP: what the unit receives for each,
// or that it receives nothing and the field shows the stored value again; in a locale that
// writes decimals with a point (C) and in one that writes them with a comma (de_DE).
#include "SHOW/dcaitem.h"
#include "SHOW/maxvolview.h"
#include "unitpage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

#include <memory>

using namespace homefixture;

namespace {

constexpr int CH1 = 0, DIG1 = 16, FX1 = 18, A1 = 20, MAIN = 26;

enum class Kind
{
    Level,
    Delay,
};

// A field: where it is, what it edits, and the payload head the unit receives before the
// value (the level byte, or the delay's two bytes low first).
struct Field
{
    const char *name;
    Kind kind;
    int strip; // flat channel 0..30 (27.. DCA groups); -1: the level page
    const char *edit;
    QByteArray head;
    int delaySub;
};

const QList<Field> &fields()
{
    static const QList<Field> f = {
        {"CH1", Kind::Level, CH1, "lineEdit", QByteArray::fromHex("010100"), 0},
        {"DIG1", Kind::Level, DIG1, "lineEdit", QByteArray::fromHex("010200"), 0},
        {"FX1", Kind::Level, FX1, "lineEdit_vol", QByteArray::fromHex("010400"), 0},
        {"A1", Kind::Level, A1, "lineEdit_vol", QByteArray::fromHex("010500"), 0},
        {"MAIN", Kind::Level, MAIN, "lineEdit_vol", QByteArray::fromHex("010a00"), 0},
        {"DCA1", Kind::Level, 27, "lineEdit_Vol", QByteArray::fromHex("010b00"), 0},
        {"A1 delay", Kind::Delay, A1, "lineEdit_Delay", QByteArray::fromHex("07000500"), 0},
        {"MAIN left delay", Kind::Delay, MAIN, "lineEdit_DelayL", QByteArray::fromHex("07000a00"),
         0},
        {"MAIN right delay", Kind::Delay, MAIN, "lineEdit_DelayR", QByteArray::fromHex("07010a00"),
         1},
        // Last: a limit of -∞ holds A1 down for whatever follows it.
        {"level page A1", Kind::Level, -1, "lineEdit_Vol1", QByteArray::fromHex("d20500"), 0},
    };
    return f;
}

// A typed text and what it stands for: a fader position, delay samples, or -1 (refused). A
// text with a label is pasted, and its row is named by the label.
struct Typed
{
    QString text;
    int level;
    int delay;
    const char *label = nullptr;
};

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Numbers too long for a double still stand beyond the range at one end of it; texts that hold
// no number stay refused, however long.
QList<Typed> longTexts()
{
    const QString nines(10000, QLatin1Char('9'));
    return {
        {nines, 250, 4800, "10,000 nines"},
        {"-" + nines, 0, 0, "10,000 nines after a minus"},
        {"-1" + QString(400, QLatin1Char('0')), 0, 0, "-1 and 400 zeros"},
        {"-1" + QString(308, QLatin1Char('0')), 0, 0, "-1 and 308 zeros"},
        {"1" + QString(400, QLatin1Char('0')) + " dB", 250, -1, "1 and 400 zeros dB"},
        // Nearer to 0 than a double holds: 0 dB, no delay.
        {"-0." + QString(400, QLatin1Char('0')) + "1", 190, 0, "-0. 400 zeros 1"},
        {"-6.5" + QString(10000, QLatin1Char('0')), 152, 0, "-6.5 and 10,000 zeros"},
        {QString(10000, QLatin1Char('a')), -1, -1, "10,000 letters"},
        {nines + "e1", -1, -1, "10,000 nines e1"},
    };
}

// clang-format off
QList<Typed> texts()
{
    QList<Typed> t = {
        {"-6", 155, 0}, // a negative delay is no delay
        {" -6 dB", 155, -1},
        {u("－6"), 155, 0}, // full-width minus
        {u("－６"), 155, 0}, // full-width minus and digit
        {u("−6"), 155, 0}, // U+2212
        {"1.5", 198, 72},
        {u(" １.５ ms"), -1, 72}, // full-width digits; "ms" is no level unit
        {u("－６．５"), 152, 0}, // a Chinese input method in full-width mode
        {u("＋１．５ｄＢ"), 198, -1},
        {u("１．５ｍｓ"), -1, 72},
        {u("-∞"), 0, -1},
        {"1,5", -1, -1}, // "1,000" may mean a thousand here: no comma is a decimal point
        {"-6,5", -1, -1},
        {u("１，５"), -1, -1},
        {"1e3", -1, -1},
        {u("１ｅ３"), -1, -1},
        {"nan", -1, -1},
        {"inf", -1, -1},
        {"0x10", -1, -1},
        {"--6", -1, -1},
        {"6-", -1, -1},
        {"1.2.3", -1, -1},
        {u("１．２．３"), -1, -1},
        {"", -1, -1},
        {"abc", -1, -1},
    };
    return t + longTexts();
}

// The same fields where the locale writes decimals with a comma, typed on the keypad, whose
// decimal key types ',' there: the comma is the decimal point, the point still is one.
QList<Typed> commaTexts()
{
    QList<Typed> t = {
        {"1,5", 198, 72},
        {"-6,5", 152, 0},
        {" -6,5 dB", 152, -1},
        {"2,5 ms", -1, 120},
        {",5", 193, 24},
        {"1,000", 195, 48}, // one, as the user's locale writes it
        {"1.5", 198, 72},
        {u("－６，５"), 152, 0}, // the full-width comma where the comma is the decimal point
        {u("－６．５"), 152, 0},
        {"1.000,5", -1, -1}, // group separators stay refused
        {"1,5,0", -1, -1},
        {u("１，５，０"), -1, -1},
    };
    return t + longTexts();
}
// clang-format on

// Typed key by key, ',' from the keypad.
void typeKeys(QLineEdit *e, const QString &text)
{
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c == QLatin1Char(','))
            QTest::keyClick(e, Qt::Key_Comma, Qt::KeypadModifier);
        else
            typeText(e, QString(c));
    }
    QTest::keyClick(e, Qt::Key_Return);
}

// Put on the clipboard and pasted over the field's text with the keyboard.
void pasteReturn(QLineEdit *e, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    QTest::keySequence(e, QKeySequence::Paste);
    QTest::keyClick(e, Qt::Key_Return);
}

// The unit at the start: the start-up defaults, every limit open, no links, levels and delays
// of their own.
DeviceState makeSeed()
{
    resetModel();
    DeviceState s;
    AllData::parseFullState(s, AllData::fullState());
    for (int f = 0; f < AllData::ChannelCount; ++f)
        s.AllChData[f].Vol = quint8(90 + f);
    s.AllChData[A1].Delay = 240;
    s.AllChData[MAIN].Delay = 480;
    s.AllChData[MAIN].DelayR = 960;
    s.DCA[0].Vol = 120;
    for (int &l : s.Link)
        l = AllData::NotLinked;
    return s;
}

// Made once, before the first test: making it resets the model.
const DeviceState &seed()
{
    static const DeviceState s = makeSeed();
    return s;
}

// Neighbouring repeats as one: Return on the DCA field sends its level from the field and
// again from the fader the refresh moves, which the queue may or may not have merged.
QList<QByteArray> distinct(const QList<QByteArray> &in)
{
    QList<QByteArray> out;
    for (const QByteArray &p : in)
        if (out.isEmpty() || out.last() != p)
            out.append(p);
    return out;
}

struct TypedRig
{
    UnitPage page;
    MaxVolView levels;

    TypedRig()
    {
        QObject::connect(&levels, &MaxVolView::sigDataChange, &page.rig.changePath(),
                         &ChangePath::onMessageHandle);
        QObject::connect(&levels, &MaxVolView::sigMaxVolChange, &page.home,
                         &HomeWindow::onMaxVolChange);
        levels.show();
    }

    QLineEdit *edit(const Field &f)
    {
        if (f.strip < 0)
            return child<QLineEdit>(&levels, f.edit);
        return child<QLineEdit>(page.home.strip(f.strip), f.edit);
    }
    QWidget *window(const Field &f)
    {
        return f.strip < 0 ? static_cast<QWidget *>(&levels) : &page.home;
    }

    // The stored value the field stands for, and the text it shows at rest.
    int stored(const Field &f) const
    {
        if (f.strip < 0)
            return AllData::MaxVol[A1];
        if (f.strip >= 27)
            return AllData::DCA[f.strip - 27].Vol;
        const ChData &r = AllData::AllChData[f.strip];
        if (f.kind == Kind::Delay)
            return f.delaySub == 0 ? r.Delay : r.DelayR;
        return r.Vol;
    }
    QString restText(const Field &f) const
    {
        if (f.kind == Kind::Delay)
            return ChannelStrip::delayRestText(stored(f));
        if (f.strip < 0)
            return AllData::faderToDbText(stored(f)) + "dB";
        return ChannelStrip::restingVolumeText(stored(f));
    }
};

std::unique_ptr<TypedRig> typedRig;

} // namespace

class TstTypedUnit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase()
    {
        typedRig.reset();
        QLocale::setDefault(QLocale::c());
    }
    void typed_data();
    void typed();
};

void TstTypedUnit::initTestCase()
{
    quietLog();
    typedRig.reset(new TypedRig);
    UnitPage &p = typedRig->page;
    p.rig.unit().setState(seed());
    QVERIFY(p.rig.link());
    QVERIFY(p.reseed(seed()));
    typedRig->levels.refresh();
}

void TstTypedUnit::typed_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("pasted");
    auto add = [](const char *locale, int f, const Typed &t) {
        const QString name = t.label ? QStringLiteral("pasted %1").arg(t.label)
                                     : QStringLiteral("\"%1\"").arg(t.text);
        QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(locale, fields()[f].name, name)))
            << locale << f << t.text << (fields()[f].kind == Kind::Level ? t.level : t.delay)
            << bool(t.label);
    };
    const QList<Typed> c = texts(), comma = commaTexts();
    for (int f = 0; f < fields().size(); ++f) {
        for (const Typed &t : c)
            add("C", f, t);
        for (const Typed &t : comma)
            add("de_DE", f, t);
    }
}

// A plain number (sign, digits, one point; full-width forms read as ASCII; the field's own
// unit) goes out as that value, held to the field's range however many digits it has;
// anything else sends nothing, changes nothing, and the field shows the stored value again.
void TstTypedUnit::typed()
{
    QFETCH(QString, locale);
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, pasted);
    // The fields follow the default locale, which is the system's unless the program sets one.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(QLocale().decimalPoint(), locale == "C" ? QChar('.') : QChar(','));
    TypedRig &r = *typedRig;
    const Field &f = fields()[field];
    QVERIFY(r.page.rig.drain());
    r.window(f)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r.window(f)));
    const int from = r.page.rig.payloads().count();
    const QByteArray model = AllData::fullState();
    QLineEdit *edit = r.edit(f);

    if (pasted)
        pasteReturn(edit, text);
    else if (locale == "C")
        typeReturn(edit, text);
    else
        typeKeys(edit, text);

    if (value < 0) {
        QVERIFY(r.page.rig.nothingSentSince(from));
        QCOMPARE(AllData::fullState(), model);
        QCOMPARE(edit->text(), r.restText(f));
        return;
    }
    QByteArray expected = f.head;
    expected.append(char(value & 0xFF));
    if (f.kind == Kind::Delay)
        expected.append(char(value >> 8));
    QCOMPARE(distinct(r.page.sentSince(from)), QList<QByteArray>{expected});
    QCOMPARE(r.stored(f), value);
    // A limit also pulls the output's level down in the editor alone (the unit applies the
    // limit itself): the unit is compared on the limit there, on everything elsewhere.
    if (f.strip < 0)
        QVERIFY(r.page.rig.waitUnit([&](const DeviceState &u) { return u.MaxVol[A1] == value; }));
    else
        QVERIFY(r.page.rig.waitUnit(agree, 3000));
}

QTEST_MAIN(TstTypedUnit)
#include "tst_typed_unit.moc"
