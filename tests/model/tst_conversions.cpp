// Value and text conversions.
#include "share/alldata.h"

#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>
#include <cmath>

namespace {

// faderToDbText writes one debug line per call; the handler counts and hides those lines
// and hands every other message on to Qt Test's own handler.
QtMessageHandler previousHandler = nullptr;
// Qt's message handler is a plain function with no user pointer, so the count and the last line
// have to live at file scope. The count is not reset; a test takes its value first and checks the
// difference.
int faderDebugLines = 0;
QString lastFaderDebugLine;

// Both conditions must hold: a warning that starts with the same word still passes through, as
// does other debug output. Without a previous handler such a message is dropped.
void messageFilter(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type == QtDebugMsg && msg.startsWith(QLatin1String("faderToDbText"))) {
        ++faderDebugLines;
        lastFaderDebugLine = msg;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, msg);
}

// Hyphen, space, infinity sign. The text setFaderText shows at position 0, where faderToDbText
// itself gives "-120.0"; dbTextToFader has to read both forms back as 0.
const QString minusInf = QStringLiteral("- ∞");

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot named like a test plus _data runs before it and fills the table, and the test body then
// runs once per row. The conversions are called as static functions, so the tests share only the
// message handler and its counters.
class TstConversions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void faderToDbText_data();
    void faderToDbText();
    void faderTextsFormatAndOrder();
    void faderToDbTextWritesDebugLine();
    void setFaderText();
    void dbTextToFader_data();
    void dbTextToFader();
    void faderRoundTripEveryPosition();
    void numericFilter_data();
    void numericFilter();

    void delayText_data();
    void delayText();
    void panText_data();
    void panText();
    void feedbackText_data();
    void feedbackText();
    void gainToDb_data();
    void gainToDb();
    void dbToGain_data();
    void dbToGain();
    void dbToGainReenteringKeepsEveryStep();

    void processingTexts_data();
    void processingTexts();
    void effectTexts_data();
    void effectTexts();
    void effectTablesFollowTheirLaws();
    void reverbPresetName_data();
    void reverbPresetName();
    void setSwitchButton();
    void conversionsWithoutCallers();
};

// Runs before the first test function, when Qt Test has already installed its own handler; the
// call returns that one, and messageFilter can pass messages on to it.
void TstConversions::initTestCase()
{
    previousHandler = qInstallMessageHandler(messageFilter);
}

// Runs after the last test, so that Qt Test's closing output no longer goes through the filter.
void TstConversions::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

// Rows sit on and beside the positions where the step changes. They fit straight lines through 0 =
// -120, 35 = -50, 135 = -10, 160 = -5, 190 = 0, 215 = +5 and 250 = +10 dB, rounded to one decimal.
// Position 170 is 10 of the 30 steps from -5 to 0: -5 + 10 x 5 / 30 = -3.33, shown as -3.3.
void TstConversions::faderToDbText_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "-120.0";
    QTest::newRow("1") << 1 << "-118.0";
    QTest::newRow("34") << 34 << "-52.0";
    QTest::newRow("35") << 35 << "-50.0";
    QTest::newRow("36") << 36 << "-49.6";
    QTest::newRow("134") << 134 << "-10.4";
    QTest::newRow("135") << 135 << "-10.0";
    QTest::newRow("136") << 136 << "-9.8";
    QTest::newRow("159") << 159 << "-5.2";
    QTest::newRow("160") << 160 << "-5.0";
    QTest::newRow("161") << 161 << "-4.8";
    QTest::newRow("170") << 170 << "-3.3";
    QTest::newRow("187") << 187 << "-0.5";
    QTest::newRow("189") << 189 << "-0.2";
    QTest::newRow("190") << 190 << "0";
    QTest::newRow("191") << 191 << "+0.2";
    QTest::newRow("214") << 214 << "+4.8";
    QTest::newRow("215") << 215 << "+5.0";
    QTest::newRow("216") << 216 << "+5.1";
    QTest::newRow("218") << 218 << "+5.4";
    QTest::newRow("249") << 249 << "+9.9";
    QTest::newRow("250") << 250 << "+10.0";
}

void TstConversions::faderToDbText()
{
    QFETCH(int, pos);
    QFETCH(QString, text);
    QCOMPARE(AllData::faderToDbText(pos), text);
}

void TstConversions::faderTextsFormatAndOrder()
{
    // Every text but "0" is an explicit sign, digits, one decimal; the values rise strictly
    // with the position and stay within each range's step.
    const QRegularExpression format(QStringLiteral("^[-+]\\d+\\.\\d$"));
    // Lower than the first value, so that position 0 passes the rising check; the step check
    // leaves position 0 out for the same reason.
    double previous = -1e9;
    for (int pos = 0; pos <= 250; ++pos) {
        const QString text = AllData::faderToDbText(pos);
        if (pos == 190)
            QCOMPARE(text, QStringLiteral("0"));
        else
            QVERIFY2(format.match(text).hasMatch(), qPrintable(text));
        const double value = text.toDouble();
        // A strict rise means that no two positions share a text, which the way back from text to
        // position depends on. It holds after rounding because even the finest range, 5 dB over 35
        // positions, moves about 0.14 dB per step, more than the one decimal shown.
        QVERIFY2(value > previous, qPrintable(text));
        // The widest step is the 2 dB of the lowest range. The small allowance covers decimals
        // that have no exact binary form.
        QVERIFY2(pos == 0 || value - previous <= 2.0 + 1e-9, qPrintable(text));
        // Position 190 has neither sign, so this check and the next are both false on each side
        // there.
        QCOMPARE(text.startsWith(QLatin1Char('-')), pos < 190);
        QCOMPARE(text.startsWith(QLatin1Char('+')), pos > 190);
        previous = value;
    }
}

void TstConversions::faderToDbTextWritesDebugLine()
{
    // The line belongs to the model's logging category, which is quiet unless switched on.
    const int before = faderDebugLines;
    // With the category off the call must leave the counter alone; the same call after the rule is
    // set must raise it by one.
    AllData::faderToDbText(170);
    QCOMPARE(faderDebugLines, before);
    QLoggingCategory::setFilterRules(QStringLiteral("tq.model.debug=true"));
    AllData::faderToDbText(170);
    // The rule is taken back before the checks, because a failing QCOMPARE leaves the function at
    // once and would otherwise keep the category switched on for the later tests.
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(faderDebugLines, before + 1);
    QVERIFY(lastFaderDebugLine.contains(QLatin1String("170")));
    QVERIFY(lastFaderDebugLine.contains(QLatin1String("-3.3")));
}

// Checks the text in both widget types, a line edit and a label. Only position 0 differs from
// faderToDbText; position 1 is already a number again.
void TstConversions::setFaderText()
{
    QLineEdit edit;
    AllData::setFaderText(&edit, 0);
    QCOMPARE(edit.text(), minusInf);
    AllData::setFaderText(&edit, 190);
    QCOMPARE(edit.text(), QStringLiteral("0"));
    AllData::setFaderText(&edit, 1);
    QCOMPARE(edit.text(), QStringLiteral("-118.0"));
    AllData::setFaderText(&edit, 250);
    QCOMPARE(edit.text(), QStringLiteral("+10.0"));
    QLabel label;
    AllData::setFaderText(&label, 0);
    QCOMPARE(label.text(), minusInf);
    AllData::setFaderText(&label, 191);
    QCOMPARE(label.text(), QStringLiteral("+0.2"));
}

// Covers the fader texts themselves, values between them, values beyond the ends and text that is
// no number. Below -120 the result stays at 0 and above +10 at 250; unreadable text lands on 190,
// the position of 0 dB.
void TstConversions::dbTextToFader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::newRow("minus infinity") << minusInf << 0;
    QTest::newRow("-120") << "-120" << 0;
    QTest::newRow("-120.0") << "-120.0" << 0;
    QTest::newRow("-130") << "-130" << 0;
    // Half a step above the bottom: 59.5 - 60 = -0.5 rounds half up to 0, so the position stays 0.
    QTest::newRow("-119") << "-119" << 0;
    QTest::newRow("-119.9995 fuzzy -120") << "-119.9995" << 0;
    QTest::newRow("-118") << "-118" << 1;
    // Not a fader text: 58.5 - 60 = -1.5 rounds half up to -1, negated 1.
    QTest::newRow("-117 half up") << "-117" << 1;
    QTest::newRow("-52") << "-52" << 34;
    // Midway between -52 and -50: 25.5 - 60 = -34.5 rounds half up to -34, negated 34, so a tie
    // goes to the lower position.
    QTest::newRow("-51") << "-51" << 34;
    QTest::newRow("-50") << "-50" << 35;
    QTest::newRow("-49.6") << "-49.6" << 36;
    // Between two fader texts: the quotient is 68.5 (123.5) only in single precision, where
    // half up gives 91 (36); in double it lies just below and would give 92 (37).
    QTest::newRow("-27.4 single-precision quotient") << "-27.4" << 91;
    QTest::newRow("-49.4 single-precision quotient") << "-49.4" << 36;
    QTest::newRow("-10.4") << "-10.4" << 134;
    // Midway between -10.4 and -10.0, and again the lower position wins: 10.2 x 2.5 = 25.5, 25.5 -
    // 160 = -134.5, half up -134, negated 134.
    QTest::newRow("-10.2") << "-10.2" << 134;
    QTest::newRow("-10") << "-10" << 135;
    QTest::newRow("-5.2") << "-5.2" << 159;
    QTest::newRow("-5") << "-5" << 160;
    QTest::newRow("-3.3") << "-3.3" << 170;
    QTest::newRow("-0.2") << "-0.2" << 189;
    QTest::newRow("-0.1") << "-0.1" << 190;
    QTest::newRow("0") << "0" << 190;
    QTest::newRow("0.1") << "0.1" << 191;
    QTest::newRow("+0.2") << "+0.2" << 191;
    QTest::newRow("4.8") << "4.8" << 214;
    // Midway between 4.8 and 5.0 and expected at the lower position, while 0.1, midway between 0
    // and +0.2, is expected at the upper one. The two rows together fix how ties fall in this
    // range.
    QTest::newRow("4.9") << "4.9" << 214;
    QTest::newRow("5") << "5" << 215;
    QTest::newRow("+5.1") << "+5.1" << 216;
    QTest::newRow("10") << "10" << 250;
    QTest::newRow("12") << "12" << 250;
    QTest::newRow("abc") << "abc" << 190;
    QTest::newRow("empty") << "" << 190;
    // Blanks around the number are accepted, but a unit behind it makes the whole text unreadable:
    // the next row gives 190 and not 160. Text with a unit therefore has to go through
    // numericFilter first.
    QTest::newRow("blanks around") << " -5 " << 160;
    QTest::newRow("unit left in") << "-5 dB" << 190;
}

void TstConversions::dbTextToFader()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QCOMPARE(AllData::dbTextToFader(text), pos);
}

// Position to text and back must give the same position, or a fader would move when its unchanged
// text is entered again. The loop starts at 1 because position 0 is shown as minus infinity, which
// is checked on its own below.
void TstConversions::faderRoundTripEveryPosition()
{
    for (int pos = 1; pos <= 250; ++pos) {
        const QString text = AllData::faderToDbText(pos);
        QVERIFY2(AllData::dbTextToFader(text) == pos,
                 qPrintable(QStringLiteral("%1 -> %2 -> %3")
                                .arg(pos)
                                .arg(text)
                                .arg(AllData::dbTextToFader(text))));
        // The same through the views' filter.
        QCOMPARE(AllData::dbTextToFader(AllData::numericFilter(text)), pos);
    }
    QCOMPARE(AllData::dbTextToFader(minusInf), 0);
    // Between -51 and -50 dB the result is open, but it stays between the neighbours.
    for (const char *t : {"-50.9", "-50.5", "-50.1"}) {
        const int p = AllData::dbTextToFader(QString::fromLatin1(t));
        // The text itself is the failure message, so a failing value names itself.
        QVERIFY2(p == 34 || p == 35, t);
    }
}

// The filter keeps ASCII digits, the point and the minus sign, in their order. It does not check
// that the rest forms a number: "a1b2-c.3" becomes "12-.3".
void TstConversions::numericFilter_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "-12.5"
                           << "-12.5";
    QTest::newRow("unit") << "-12.5 dB"
                          << "-12.5";
    QTest::newRow("plus dropped") << "+3.0"
                                  << "3.0";
    QTest::newRow("order kept") << "a1b2-c.3"
                                << "12-.3";
    QTest::newRow("minus infinity") << QStringLiteral("- ∞") << "-";
    // An Arabic-Indic one and a full-width two. Both count as digits in Unicode, so a test by
    // QChar::isDigit would let them through.
    QTest::newRow("non-ASCII digits dropped") << QStringLiteral("1\u0661\uFF12") << "1";
    QTest::newRow("comma dropped") << "1,5"
                                   << "15";
    QTest::newRow("empty") << ""
                           << "";
}

void TstConversions::numericFilter()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(AllData::numericFilter(in), out);
}

// 48 samples make one millisecond, shown with two decimals: 1 / 48 = 0.0208 gives "0.02" and 4799
// / 48 = 99.979 gives "99.98".
void TstConversions::delayText_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0.00";
    QTest::newRow("1") << 1 << "0.02";
    QTest::newRow("48") << 48 << "1.00";
    QTest::newRow("2400") << 2400 << "50.00";
    QTest::newRow("4799") << 4799 << "99.98";
    QTest::newRow("4800") << 4800 << "100.00";
}

void TstConversions::delayText()
{
    QFETCH(int, samples);
    QFETCH(QString, text);
    QCOMPARE(AllData::delayText(samples), text);
}

// 100 is the centre and the distance from it is the percentage: 99 is 1 % to the left, 200 is 100
// % to the right. The centre text ends in a blank, which the comparison includes.
void TstConversions::panText_data()
{
    QTest::addColumn<int>("pan");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "L 100%";
    QTest::newRow("99") << 99 << "L 1%";
    QTest::newRow("100") << 100 << "L = R ";
    QTest::newRow("101") << 101 << "R 1%";
    QTest::newRow("200") << 200 << "R 100%";
}

void TstConversions::panText()
{
    QFETCH(int, pan);
    QFETCH(QString, text);
    QCOMPARE(AllData::panText(pan), text);
}

void TstConversions::feedbackText_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "OFF";
    QTest::newRow("1") << 1 << "FB1";
    QTest::newRow("3") << 3 << "FB3";
    QTest::newRow("5") << 5 << "FB5";
    // A negative level gives no text. QString treats null and empty as equal, so either one
    // passes.
    QTest::newRow("-1") << -1 << "";
}

void TstConversions::feedbackText()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    QCOMPARE(AllData::feedbackText(level), text);
}

// The raw value counts tenths of a dB from 180: (300 - 180) / 10 = 12. Raw 0 is therefore -18 dB,
// not silence.
void TstConversions::gainToDb_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<float>("db");
    QTest::newRow("180") << 180 << 0.0f;
    QTest::newRow("300") << 300 << 12.0f;
    QTest::newRow("60") << 60 << -12.0f;
    QTest::newRow("0") << 0 << -18.0f;
    QTest::newRow("179") << 179 << -0.1f;
    QTest::newRow("181") << 181 << 0.1f;
}

void TstConversions::gainToDb()
{
    QFETCH(int, raw);
    QFETCH(float, db);
    // QCOMPARE on floats allows a small relative error, but none when one side is zero, so the row
    // for 180 needs exactly 0.
    QCOMPARE(AllData::gainToDb(raw), db);
}

void TstConversions::dbToGain_data()
{
    QTest::addColumn<float>("db");
    QTest::addColumn<int>("raw");
    QTest::newRow("0") << 0.0f << 180;
    QTest::newRow("-0.1 (the mended fault)") << -0.1f << 179;
    QTest::newRow("0.1") << 0.1f << 181;
    QTest::newRow("-0.3") << -0.3f << 177;
    QTest::newRow("-0.7") << -0.7f << 173;
    QTest::newRow("-1.1") << -1.1f << 169;
    QTest::newRow("-11.9") << -11.9f << 61;
    QTest::newRow("12") << 12.0f << 300;
    QTest::newRow("-12") << -12.0f << 60;
    QTest::newRow("-1.25 truncated") << -1.25f << 167;
    QTest::newRow("1.25 truncated") << 1.25f << 192;
    QTest::newRow("-0.05 truncated") << -0.05f << 179;
    QTest::newRow("0.05 truncated") << 0.05f << 180;
    QTest::newRow("-0.09 truncated") << -0.09f << 179;
    QTest::newRow("-18 zero") << -18.0f << 0;
    QTest::newRow("-18.05 toward zero") << -18.05f << 0;
    // The result is not held at 0: values below -18 dB give negative raw values. The cut is still
    // toward zero there, so -20.05, which is -20.5 raw, gives -20.
    QTest::newRow("-20") << -20.0f << -20;
    QTest::newRow("-20.05 toward zero") << -20.05f << -20;
}

void TstConversions::dbToGain()
{
    QFETCH(float, db);
    QFETCH(int, raw);
    QCOMPARE(AllData::dbToGain(db), raw);
}

// Runs well past both ends of the gain rows above, so that rounding errors of many sizes and both
// signs of the raw value are met.
void TstConversions::dbToGainReenteringKeepsEveryStep()
{
    // Re-entering an unchanged gain must not move it: from the model's float, from the
    // one-decimal text the editors show, and from that text read back as float or double.
    for (int raw = -300; raw <= 700; ++raw) {
        const float db = AllData::gainToDb(raw);
        QCOMPARE(AllData::dbToGain(db), raw);
        const QString text = QString::number(double(db), 'f', 1);
        QCOMPARE(AllData::dbToGain(text.toFloat()), raw);
        QCOMPARE(AllData::dbToGain(float(text.toDouble())), raw);
        // Here the value is worked out in double and narrowed only at the end, which can differ in
        // the last bit from the float that gainToDb returns.
        QCOMPARE(AllData::dbToGain(float((raw - 180) * 0.1)), raw);
        // Half a raw step further from zero still truncates back to this step.
        const double half = (raw + (raw >= 0 ? 0.5 : -0.5) - 180) / 10.0;
        // Sets the upper limit for any allowance against float error: it must be smaller than half
        // a step. For raw 179 the input is -0.05, or 179.5, which must stay 179; for raw -20 it is
        // -20.05, which must stay -20.
        QCOMPARE(AllData::dbToGain(float(half)), raw);
    }
}

// The rows follow these rules: gate is 3 x raw - 135, offset50 is raw - 50, ratio is 100 / (100 -
// raw), attack and release are raw x 500 / 127 and raw x 2000 / 127 with the fraction cut off.
// Attack 64 is 251.97, shown as 251. Ratio 100 would divide by zero and reads "INF", as do the
// rows outside 0 to 99.
void TstConversions::processingTexts_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("gate 0") << "gate" << 0 << "-135";
    QTest::newRow("gate 32") << "gate" << 32 << "-39";
    QTest::newRow("gate 45") << "gate" << 45 << "0";
    QTest::newRow("gate 50") << "gate" << 50 << "15";
    QTest::newRow("offset50 0") << "offset50" << 0 << "-50";
    QTest::newRow("offset50 50") << "offset50" << 50 << "0";
    QTest::newRow("offset50 62") << "offset50" << 62 << "12";
    QTest::newRow("ratio 0") << "ratio" << 0 << "1.00";
    QTest::newRow("ratio 50") << "ratio" << 50 << "2.00";
    QTest::newRow("ratio 75") << "ratio" << 75 << "4.00";
    QTest::newRow("ratio 97") << "ratio" << 97 << "33.33";
    QTest::newRow("ratio 99") << "ratio" << 99 << "100.00";
    QTest::newRow("ratio 100") << "ratio" << 100 << "INF";
    QTest::newRow("ratio 255") << "ratio" << 255 << "INF";
    QTest::newRow("ratio -1") << "ratio" << -1 << "INF";
    QTest::newRow("attack 0") << "attack" << 0 << "0";
    QTest::newRow("attack 1") << "attack" << 1 << "3";
    QTest::newRow("attack 64") << "attack" << 64 << "251";
    QTest::newRow("attack 127") << "attack" << 127 << "500";
    QTest::newRow("release 1") << "release" << 1 << "15";
    QTest::newRow("release 64") << "release" << 64 << "1007";
    QTest::newRow("release 127") << "release" << 127 << "2000";
}

void TstConversions::processingTexts()
{
    QFETCH(QString, function);
    QFETCH(int, raw);
    QFETCH(QString, text);
    QString got;
    // The last branch takes whatever name is left, so a row with a new or misspelt function name
    // would be tested against compReleaseText. A new function needs its own branch here.
    if (function == QLatin1String("gate"))
        got = AllData::gateThresholdText(raw);
    else if (function == QLatin1String("offset50"))
        got = AllData::offset50Text(raw);
    else if (function == QLatin1String("ratio"))
        got = AllData::ratioText(raw);
    else if (function == QLatin1String("attack"))
        got = AllData::compAttackText(raw);
    else
        got = AllData::compReleaseText(raw);
    QCOMPARE(got, text);
}

void TstConversions::effectTexts_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    struct Row
    {
        const char *function;
        int raw;
        const char *text;
    };
    const Row rows[] = {
        {"ms127", 0, "0 ms"},        {"ms127", 127, "127 ms"},
        {"ms127", 128, "0 ms"},      {"ms127", -1, "0 ms"},
        {"ms20", 0, "0.66 ms"},      {"ms20", 64, "10.41 ms"},
        {"ms20", 127, "20.00 ms"},   {"ms20", 128, "0 ms"},
        {"ms1200", 0, "18 ms"},      {"ms1200", 64, "613 ms"},
        {"ms1200", 127, "1200 ms"},  {"ms1200", 128, "18 ms"},
        {"ms1200", -5, "18 ms"},     {"hz1200", 0, "0.00 Hz"},
        {"hz1200", 64, "604.00 Hz"}, {"hz1200", 127, "1200.00 Hz"},
        {"hz1200", 128, "0 Hz"},     {"hz1500", 0, "1500 Hz"},
        {"hz1500", 1, "1551 Hz"},    {"hz1500", 127, "8000 Hz"},
        {"hz1500", 128, "1500 Hz"},  {"hz8000", 1, "62 Hz"},
        {"hz8000", 127, "8000 Hz"},  {"hz8000", 128, "0 Hz"},
        {"pct100", 1, "0.00 %"},     {"pct100", 64, "50.00 %"},
        {"pct100", 127, "100.00 %"}, {"pct100", 128, "0 %"},
        {"pct200", 1, "1 %"},        {"pct200", 64, "100 %"},
        {"pct200", 127, "200 %"},    {"pct200", 128, "0 %"},
        {"lfo", 0, "0.02 Hz"},       {"lfo", 64, "0.89 Hz"},
        {"lfo", 65, "0.96 Hz"},      {"lfo", 127, "5.80 Hz"},
        {"lfo", 128, "0 Hz"},        {"lfo", -1, "0 Hz"},
        {"fxeq", 0, "-12.00 dB"},    {"fxeq", 1, "-11.80 dB"},
        {"fxeq", 4, "-11.30 dB"},    {"fxeq", 64, "0.00 dB"},
        {"fxeq", 65, "0.10 dB"},     {"fxeq", 127, "6.00 dB"},
        {"fxeq", 128, "-12 dB"},     {"fxeq", -1, "-12 dB"},
        {"pitch", 64, "0"},          {"pitch", 52, "-12"},
        {"pitch", 51, "0"},          {"pitch", 76, "12"},
        {"pitch", 77, "0"},          {"pitch", -1, "0"},
        {"pitch", 200, "0"},
    };
    // The row name is built from function and raw value, so a failure names the case directly.
    for (const Row &r : rows)
        QTest::addRow("%s %d", r.function, r.raw)
            << QString::fromLatin1(r.function) << r.raw << QString::fromLatin1(r.text);
}

void TstConversions::effectTexts()
{
    QFETCH(QString, function);
    QFETCH(int, raw);
    QFETCH(QString, text);
    using Fn = QString (*)(int);
    // Static member functions have ordinary function pointers, so one table can hold them all
    // under the names used in the rows.
    const QHash<QString, Fn> functions = {
        {"ms127", &AllData::msText127},       {"ms20", &AllData::msText20},
        {"ms1200", &AllData::msText1200},     {"hz1200", &AllData::hzText1200},
        {"hz1500", &AllData::hzText1500},     {"hz8000", &AllData::hzText8000},
        {"pct100", &AllData::percentText100}, {"pct200", &AllData::percentText200},
        {"lfo", &AllData::lfoRateText},       {"fxeq", &AllData::fxEqGainText},
        {"pitch", &AllData::pitchText},
    };
    // Must come before the call: for an unknown name QHash::value returns a null pointer, and
    // calling that would crash the test program instead of failing the row.
    QVERIFY(functions.contains(function));
    QCOMPARE(functions.value(function)(raw), text);
}

void TstConversions::effectTablesFollowTheirLaws()
{
    // The effect-EQ table: -12 + 12 i / 64 for i 0..64 and (i - 64) x 6 / 63 above, each
    // rounded to one decimal with halves away from zero, stored in single precision.
    for (int i = 0; i < 128; ++i) {
        const double exact = i <= 64 ? -12.0 + 12.0 * i / 64 : (i - 64) * 6.0 / 63;
        // The tiny push away from zero keeps a half that came out just short in binary from
        // rounding the wrong way. Entry 4 is -11.25, in tenths -112.5, which becomes -113 and so
        // -11.3.
        const double tenths = std::round(exact * 10 + (exact < 0 ? -1e-9 : 1e-9));
        QCOMPARE(AllData::FxEqGainTable[i], float(tenths / 10));
    }
    // The exact value is 6 / 63 = 0.095. The text shows the rounded table entry with two decimals,
    // hence "0.10 dB" and not a finer figure.
    QCOMPARE(AllData::FxEqGainTable[65], 0.1f);
    QCOMPARE(AllData::fxEqGainText(65), QStringLiteral("0.10 dB"));
    // The LFO table rises throughout, in small steps below entry 64 and larger ones above.
    for (int i = 1; i < 128; ++i) {
        const float step = AllData::LfoRateTable[i] - AllData::LfoRateTable[i - 1];
        QVERIFY2(step > 0, qPrintable(QString::number(i)));
        // The step into entry 64 still counts as small; the first large one leads from 64 to 65,
        // 0.89 to 0.96. No step may lie between 0.025 and 0.05.
        QVERIFY2(i <= 64 ? step < 0.025f : (step > 0.05f && step < 0.1f),
                 qPrintable(QString::number(i)));
        // Every entry has two decimals.
        const double hundredths = double(AllData::LfoRateTable[i]) * 100;
        // The tolerance is far above the single-precision error of these values, yet a third
        // decimal would be off by at least 0.1 and fail.
        QVERIFY(std::abs(hundredths - std::round(hundredths)) < 1e-3);
    }
}

// Presets count from 1 while the array counts from 0, hence names[n - 1]. The comparison is exact,
// blanks included: preset 12 has blanks around its plus sign and its neighbours have none.
void TstConversions::reverbPresetName_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    const char *names[] = {"房间 1",        "房间 2",      "小房间 1",      "小房间 2",
                           "大房间",        "厅堂 1",      "厅堂 2",        "厅堂 3",
                           "混响+延时 1",   "混响+延时 2", "混响+延时 3",   "混响 + 延时 4",
                           "混响+延时 5",   "混响+延时 6", "双延时+混响 1", "双延时+混响 2",
                           "双延时+混响 3", "专业",        "实力",          "会议"};
    for (int n = 1; n <= 20; ++n)
        QTest::addRow("%d", n) << n << QString::fromUtf8(names[n - 1]);
    QTest::newRow("41") << 41 << "PARTY HOUSE1";
    QTest::newRow("42") << 42 << "PARTY HOUSE2";
    // Numbers before, between and after the named presets must give an empty name.
    for (int n : {0, 21, 30, 40, 43, -1, 255})
        QTest::addRow("none %d", n) << n << QString();
}

void TstConversions::reverbPresetName()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(AllData::reverbPresetName(number), name);
}

// The return value runs opposite to the switch: 0 for on, 1 for off. One button serves both calls,
// so the second also shows that text and style sheet are replaced and not added to.
void TstConversions::setSwitchButton()
{
    QToolButton button;
    QCOMPARE(AllData::setSwitchButton(true, &button), 0);
    QCOMPARE(button.text(), QStringLiteral("开"));
    // The style sheet is compared character by character, so even a changed blank inside it fails.
    // The breaks between the literals are not part of the string.
    QCOMPARE(button.styleSheet(),
             QStringLiteral(
                 "QToolButton{padding: 0px;    border-radius: 3px;    color:rgb(255,255,255);    "
                 "border: 1px "
                 "solid rgb(50,50,50);    background-color: rgb(41, 83, 41);}QToolButton:hover{ "
                 "   background-color: rgb(49, 100, 49);}QToolButton:pressed{    "
                 "background-color: rgb(49, 100, 49);}QLabel{color:rgb(0,0,0);}"));
    QCOMPARE(AllData::setSwitchButton(false, &button), 1);
    QCOMPARE(button.text(), QStringLiteral("关"));
    QCOMPARE(button.styleSheet(),
             QStringLiteral(
                 "QToolButton{padding: 0px;    border: 1px solid rgb(40,40,40);    border-radius: "
                 "3px;    color: rgb(150,150,150);    background-color: rgba(83, 26, "
                 "26, 0);}QToolButton:hover{    border: 1px solid "
                 "rgb(150,150,150);}QToolButton:pressed{    border: 1px solid "
                 "rgb(150,150,150);} QLabel{color:rgb(0,0,0);}"));
}

// Pins the clamp ranges with one value below, one inside and one above each: 0.3 to 15, 20 to
// 20000 and -12 to 12.
void TstConversions::conversionsWithoutCallers()
{
    QCOMPARE(AllData::clampQ(0.1f), 0.3f);
    // The same single-precision number as 0.3f, written out with more digits.
    QCOMPARE(AllData::clampQ(0.1f), 0.300000012f);
    QCOMPARE(AllData::clampQ(2.5f), 2.5f);
    QCOMPARE(AllData::clampQ(20.0f), 15.0f);
    QCOMPARE(AllData::clampFreq(10), 20);
    QCOMPARE(AllData::clampFreq(1000), 1000);
    QCOMPARE(AllData::clampFreq(30000), 20000);
    QCOMPARE(AllData::clampEqGain(-13.0f), -12.0f);
    QCOMPARE(AllData::clampEqGain(3.5f), 3.5f);
    QCOMPARE(AllData::clampEqGain(12.5f), 12.0f);
    AllData::unusedNoop();
    QCOMPARE(AllData::unusedPassA(7), 7);
    QCOMPARE(AllData::unusedPassB(-3), -3);
    QCOMPARE(AllData::unusedPassC(250), 250);
    QCOMPARE(AllData::unusedZero(), 0);
    QCOMPARE(levelToDb(48), 0.0f); // 48 x 20 / 3 = 320
    QCOMPARE(levelToDb(0), -32.0f);
    // The product is divided as an integer before 320 is taken off: 6 - 320 = -314 tenths, so
    // -31.4. The row for 255 shows that there is no upper limit at 0 dB.
    QCOMPARE(levelToDb(1), -31.4f);   // 20 / 3 = 6
    QCOMPARE(levelToDb(255), 138.0f); // 255 x 20 / 3 = 1700, 1700 - 320 = 1380
}

// The tests create a line edit, a label and a tool button, and widgets need a QApplication, which
// this macro sets up; the guiless variant would not do.
QTEST_MAIN(TstConversions)
#include "tst_conversions.moc"
