/*
 * Keeps the mixer model in static members, one copy shared by the whole program, and converts raw
 * parameter values to display text and back. The numeric state starts zero-filled, and
 * applyStartupDefaults then gives channels and links their real starting values. The conversions
 * depend on their argument alone, apart from the names, which also follow the installed
 * translation. faderToDbText and dbToFader describe the same piecewise fader law in opposite
 * directions, so a breakpoint changed in one must be changed in the other. The effect texts share
 * one range check, 0 to 127, and fall back to a fixed text outside it.
 */
#include "share/alldata.h"

#include "share/channelkinds.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

// The QtInfoMsg threshold keeps this category's debug output off unless a logging rule turns it
// on.
Q_LOGGING_CATEGORY(lcModel, "tq.model", QtInfoMsg)

// ---- statics: numeric data zero, the three network strings set, the rest empty

ChData AllData::AllChData[AllData::ChannelCount] = {};
DcaData AllData::DCA[AllData::DcaCount] = {};
// Zero-filled until applyStartupDefaults runs. Even then linkedPartner finds no pair, because the
// two entries of a pair would have to name each other.
int AllData::Link[AllData::LinkCount] = {};
int AllData::MaxVol[AllData::ChannelCount] = {};
int AllData::MeterLevel[AllData::ChannelCount][2] = {};
int AllData::CurrentMode = 0;
int AllData::ChargeState = 0;
int AllData::FxSaveSlot = 0;
quint8 AllData::FrameSeq = 0;
QString AllData::DeviceIp = QStringLiteral("192.168.1.88");
QString AllData::NetMask = QStringLiteral("255.255.255.0");
QString AllData::Gateway = QStringLiteral("192.168.1.1");
QString AllData::SoftwareVersion;
QString AllData::ModelName;
QString AllData::ReleaseDate;
QString AllData::CurrentAddress;
QString AllData::NetAddress;
QStringList AllData::IpParts;
QList<int> AllData::CopyTargets;

// ---- start-up defaults, written by MainWindow::loadSettings

int AllData::linkedPartner(int f)
{
    if (f < 0 || f >= LinkCount)
        return -1;
    // Flipping the lowest bit pairs each even index with the odd one after it: 6 gives 7 and 7
    // gives 6. This keeps p inside the table as long as LinkCount is even.
    const int p = f ^ 1;
    // A link counts only when both sides agree; a half-written pair reads as unlinked.
    return Link[f] == p && Link[p] == f ? p : -1;
}

// Overwrites the links, the channel fields listed here and the volume limits, so values loaded
// earlier are lost. Run it before restoring saved ones.
void AllData::applyStartupDefaults()
{
    for (int &partner : Link)
        partner = NotLinked;
    for (int n = 0; n < ChannelCount; ++n) {
        ChData &ch = AllChData[n];
        ch.Vol = 0;
        ch.Mute = 127;
        ch.reserved2 = 127;
        ch.Phase = 0;
        ch.CompOn = 0;
        // 100 is the centre, which panText shows as "L = R ".
        ch.Balance = 100;
        ch.ToL = 0;
        ch.ToR = 0;
        ch.Pan = 100;
        ch.EqOn = 0;
        ch.LowCutFreq = 20;
        ch.HighCutFreq = 20000;
        int freq = 50;
        for (int k = 0; k < 15; ++k) {
            // 180 is 0 dB in the raw gain scale; see gainToDb.
            ch.EqGain[k] = 180;
            ch.EqQ[k] = 3;
            ch.EqType[k] = 0;
            ch.EqFreq[k] = freq;
            // The bands start at 50 and rise by 80 up to the seventh, then by 100: 50, 130, 210
            // ... 530, 630 ... 1330.
            freq += k < 6 ? 80 : 100;
        }
        // 250 is the position that faderToDbText shows as "+10.0", the top of the range dbToFader
        // can return.
        MaxVol[n] = 250;
    }
    // Effect records start at preset 1, since reverbPresetName numbers from 1 and has no name for
    // 0.
    forEachRecordOf(CH_FX, [](int n) { AllChData[n].FxParam.Preset = 1; });
}

// ---- channel-kind names

QString AllData::chTypeName(int type)
{
    // Names are translated at each call, so they follow a change of language. An unknown kind
    // gives a null string.
    switch (type) {
    case CH_INPUT:
        return tr("通道");
    case CH_DIGITAL:
        return tr("数字");
    case CH_FX:
        return tr("效果");
    case CH_AUX:
        return tr("辅助输出");
    case CH_MAIN:
        return tr("主输出");
    case CH_DCA:
        return tr("DCA");
    default:
        return QString();
    }
}

// ---- value and text conversions

namespace {

// Round half up, as the inverse fader law asks: floor(x + 0.5).
int roundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

// Effect texts treat raw as unsigned: negative values count as above 127.
bool effectRawValid(int raw)
{
    // The cast turns a negative value into a very large one, so a single comparison checks both
    // ends and protects the table lookups below.
    return uint(raw) <= 127u;
}

// The context must stay "QLabel", the one given to QT_TRANSLATE_NOOP for the preset names, or
// their translations are not found.
QString labelTr(const char *text)
{
    return QCoreApplication::translate("QLabel", text);
}

// Truncation toward zero that stays defined for values outside the int range.
int truncToInt(double x)
{
    // NaN fails both comparisons below, so it has to be caught before the cast.
    if (std::isnan(x))
        return 0;
    if (x >= double(INT_MAX))
        return INT_MAX;
    if (x <= double(INT_MIN))
        return INT_MIN;
    return int(x);
}

} // namespace

float levelToDb(int level)
{
    // The division is done on integers and drops the fraction, in tenths of a dB: level 48 gives 0
    // dB, level 0 gives -32 dB and level 1 gives -31.4 dB (6 - 320 = -314). The 64-bit product
    // cannot overflow.
    return float(qint64(level) * 20 / 3 - 320) / 10.0f;
}

// Five straight segments with different slopes meet at 35, 135, 160, 190 and 215, which read -50,
// -10, -5, 0 and +5 dB. Position 0 reads "-120.0" and 250 reads "+10.0". The sign is written by
// hand because each formula yields a magnitude.
QString AllData::faderToDbText(int pos)
{
    QString text;
    if (pos < 35)
        text = QLatin1Char('-') + QString::number((60 - pos) * 2.0, 'f', 1);
    else if (pos < 135)
        text = QLatin1Char('-') + QString::number((160 - pos) * 0.4, 'f', 1);
    else if (pos < 160)
        text = QLatin1Char('-') + QString::number((135 - pos) * 5 / 25.0 + 10, 'f', 1);
    else if (pos < 190)
        text = QLatin1Char('-') + QString::number((160 - pos) * 5 / 30.0 + 5, 'f', 1);
    else if (pos == 190)
        text = QStringLiteral("0");
    else if (pos < 215)
        text = QLatin1Char('+') + QString::number((pos - 190) * 5 / 25.0, 'f', 1);
    else
        text = QLatin1Char('+') + QString::number((pos - 215) * 5 / 35.0 + 5, 'f', 1);
    qCDebug(lcModel) << "faderToDbText" << pos << text;
    return text;
}

int AllData::dbTextToFader(const QString &text)
{
    // The infinity text does not parse as a number and would otherwise end up at 0 dB, position
    // 190.
    if (text == QStringLiteral("- ∞"))
        return 0;
    bool ok = false;
    const double a = text.toDouble(&ok);
    return dbToFader(ok ? a : 0); // not a number: 0 dB
}

// Inverse of faderToDbText. The limits -10.4, -5.2, -0.2 and 4.8 are the last texts of their
// segments, so each shown value returns to its own position: 159 reads "-5.2", and (5.2 - 10) * 5
// - 135 = -159 gives 159 again.
int AllData::dbToFader(double db)
{
    // Anything beyond the fader's range lands on an end: +12 dB becomes 10 and gives 250.
    const double a = std::isnan(db) ? 0 : qBound(-120.0, db, 10.0);
    // Qt's fuzzy comparison in single precision: difference x 100000 not above the smaller
    // magnitude.
    if (std::abs(a + 120.0) * 100000.0 <= std::min(std::abs(a), 120.0))
        return 0;
    // The branches below zero work on the magnitude and negate the rounded result, so a half step
    // goes to the lower position there: 164.5 becomes 164.
    const double m = std::abs(a);
    if (a < -50) // -120 < a <= -51, and the open gap (-51, -50) with the same formula
        return -roundHalfUp(m * 0.5 - 60);
    if (a <= -10.4)
        return -roundHalfUp(double(float(m / 0.4)) - 160);
    if (a <= -5.2)
        return -roundHalfUp((m - 10) * 5 - 135);
    if (a <= -0.2)
        return -roundHalfUp((m - 5) * 6 - 160);
    if (a <= 0)
        return 190;
    if (a <= 4.8)
        return roundHalfUp(a * 5 + 190);
    return roundHalfUp((a - 5) * 7 + 215);
}

// Keeps ASCII digits, minus and point wherever they stand, and does not check that they form a
// number: "+4.8 dB" becomes "4.8", but "1-2" stays "1-2".
QString AllData::numericFilter(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || u == '-' || u == '.')
            out.append(c);
    }
    return out;
}

QString AllData::delayText(int samples)
{
    // 48 samples read "1.00".
    return QString::number(samples * 100.0 / 4800.0, 'f', 2);
}

// 0 reads "L 100%" and 200 reads "R 100%". The 64-bit subtraction cannot overflow, whatever the
// input.
QString AllData::panText(int pan)
{
    if (pan < 100)
        return QStringLiteral("L ") + QString::number(100 - qint64(pan)) + QLatin1Char('%');
    if (pan == 100)
        return QStringLiteral("L = R ");
    return QStringLiteral("R ") + QString::number(qint64(pan) - 100) + QLatin1Char('%');
}

QString AllData::feedbackText(int level)
{
    if (level > 0)
        return QStringLiteral("FB") + QString::number(level);
    if (level == 0)
        return QStringLiteral("OFF");
    return QString();
}

float AllData::gainToDb(int raw)
{
    // Tenths of a dB around 180: 60 is -12 dB and 300 is +12 dB, the limits of clampEqGain.
    return float(qint64(raw) - 180) / 10.0f;
}

int AllData::dbToGain(float db)
{
    // dB x 10 + 180 truncated toward zero. The float holds a decimal the user typed; where
    // it lies within rounding error of a whole 0.1 dB step (-0.1f is just below -0.1), the
    // step itself counts, so re-entering an unchanged gain keeps it.
    if (std::isnan(db))
        return 180;
    const double raw = double(db) * 10.0 + 180.0;
    const double step = std::nearbyint(raw);
    // For -0.1f, raw lies just under 179 and plain truncation would give 178; the tolerance picks
    // 179. The fixed 1e-4 covers small gains, and from about 10.5 dB the float's relative error
    // takes over.
    const double tolerance = std::max(1e-4, 8.0 * double(std::numeric_limits<float>::epsilon()) *
                                                std::abs(double(db) * 10.0));
    if (std::abs(raw - step) <= tolerance)
        return truncToInt(step);
    // A value clearly between steps is cut, not rounded: 5.26 dB gives 232.6 and returns 232.
    return truncToInt(raw);
}

QString AllData::gateThresholdText(int raw)
{
    return QString::number(3 * qint64(raw) - 135);
}

QString AllData::offset50Text(int raw)
{
    return QStringLiteral("%1").arg(qint64(raw) - 50);
}

QString AllData::ratioText(int raw)
{
    // Stops the divisor below from reaching zero. Negative values also read "INF", through the
    // unsigned cast.
    if (uint(raw) >= 100u)
        return QStringLiteral("INF");
    // 0 gives 1.00, 50 gives 2.00 and 99 gives 100.00.
    const float ratio = 100.0f / float(100 - raw);
    return QString::number(double(ratio), 'f', 2);
}

QString AllData::compAttackText(int raw)
{
    // The fraction is dropped: 64 gives 251.97 and reads "251"; 127 reads "500".
    return QStringLiteral("%1").arg(truncToInt(raw / 127.0 * 500));
}

QString AllData::compReleaseText(int raw)
{
    return QStringLiteral("%1").arg(truncToInt(raw / 127.0 * 2000));
}

QString AllData::msText127(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("0 ms");
    return QString::number(raw) + QStringLiteral(" ms");
}

QString AllData::msText20(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("0 ms");
    // The range runs from 0.66 ms at 0 to 20.00 ms at 127.
    const float scaled = float(raw * 19.34 / 127);
    return QString::number(double(scaled) + 0.66, 'f', 2) + QStringLiteral(" ms");
}

QString AllData::msText1200(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("18 ms");
    // 0 gives 18 and 127 gives 1200. The integer division cuts, so 64 gives 595 + 18 = 613.
    return QString::number(raw * 1182 / 127 + 18) + QStringLiteral(" ms");
}

QString AllData::hzText1200(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("0 Hz");
    // The division happens before the conversion to double, so the decimals are always zeros: 64
    // reads "604.00 Hz".
    return QString::number(double(raw * 1200 / 127), 'f', 2) + QStringLiteral(" Hz");
}

QString AllData::hzText1500(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("1500 Hz");
    // Runs from 1500 to 8000 Hz; the 'g' format prints these whole numbers without decimals.
    return QString::number(double(raw * 6500 / 127 + 1500), 'g', 6) + QStringLiteral(" Hz");
}

QString AllData::hzText8000(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("0 Hz");
    return QString::number(raw * 8000 / 127) + QStringLiteral(" Hz");
}

QString AllData::percentText100(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("0 %");
    return QString::number(double(raw * 100 / 127), 'f', 2) + QStringLiteral(" %");
}

QString AllData::percentText200(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("0 %");
    return QString::number(double(raw * 200 / 127), 'g', 6) + QStringLiteral(" %");
}

// clang-format off
const float AllData::LfoRateTable[128] = {
    0.02f, 0.03f, 0.05f, 0.06f, 0.07f, 0.09f, 0.10f, 0.12f, 0.13f, 0.14f, 0.16f, 0.17f, 0.18f,
    0.20f, 0.21f, 0.22f, 0.24f, 0.25f, 0.26f, 0.28f, 0.29f, 0.31f, 0.32f, 0.33f, 0.35f, 0.36f,
    0.37f, 0.39f, 0.40f, 0.41f, 0.43f, 0.44f, 0.46f, 0.47f, 0.48f, 0.50f, 0.51f, 0.52f, 0.54f,
    0.55f, 0.56f, 0.58f, 0.59f, 0.60f, 0.62f, 0.63f, 0.65f, 0.66f, 0.67f, 0.69f, 0.70f, 0.71f,
    0.73f, 0.74f, 0.75f, 0.77f, 0.78f, 0.79f, 0.81f, 0.82f, 0.84f, 0.85f, 0.86f, 0.88f, 0.89f,
    0.96f, 1.04f, 1.11f, 1.19f, 1.27f, 1.35f, 1.43f, 1.50f, 1.58f, 1.66f, 1.74f, 1.82f, 1.90f,
    1.97f, 2.05f, 2.13f, 2.21f, 2.29f, 2.36f, 2.44f, 2.52f, 2.60f, 2.68f, 2.75f, 2.83f, 2.91f,
    2.99f, 3.07f, 3.14f, 3.22f, 3.30f, 3.38f, 3.46f, 3.54f, 3.61f, 3.69f, 3.77f, 3.85f, 3.93f,
    4.00f, 4.08f, 4.16f, 4.24f, 4.32f, 4.39f, 4.47f, 4.55f, 4.63f, 4.71f, 4.78f, 4.86f, 4.94f,
    5.02f, 5.10f, 5.18f, 5.25f, 5.33f, 5.41f, 5.49f, 5.57f, 5.64f, 5.72f, 5.80f,
};
// clang-format on

// clang-format off
const float AllData::FxEqGainTable[128] = {
    -12.0f, -11.8f, -11.6f, -11.4f, -11.3f, -11.1f, -10.9f, -10.7f, -10.5f, -10.3f, -10.1f,
    -9.9f,  -9.8f,  -9.6f,  -9.4f,  -9.2f,  -9.0f,  -8.8f,  -8.6f,  -8.4f,  -8.3f,  -8.1f,
    -7.9f,  -7.7f,  -7.5f,  -7.3f,  -7.1f,  -6.9f,  -6.8f,  -6.6f,  -6.4f,  -6.2f,  -6.0f,
    -5.8f,  -5.6f,  -5.4f,  -5.3f,  -5.1f,  -4.9f,  -4.7f,  -4.5f,  -4.3f,  -4.1f,  -3.9f,
    -3.8f,  -3.6f,  -3.4f,  -3.2f,  -3.0f,  -2.8f,  -2.6f,  -2.4f,  -2.3f,  -2.1f,  -1.9f,
    -1.7f,  -1.5f,  -1.3f,  -1.1f,  -0.9f,  -0.8f,  -0.6f,  -0.4f,  -0.2f,  0.0f,   0.1f,
    0.2f,   0.3f,   0.4f,   0.5f,   0.6f,   0.7f,   0.8f,   0.9f,   1.0f,   1.0f,   1.1f,
    1.2f,   1.3f,   1.4f,   1.5f,   1.6f,   1.7f,   1.8f,   1.9f,   2.0f,   2.1f,   2.2f,
    2.3f,   2.4f,   2.5f,   2.6f,   2.7f,   2.8f,   2.9f,   3.0f,   3.0f,   3.1f,   3.2f,
    3.3f,   3.4f,   3.5f,   3.6f,   3.7f,   3.8f,   3.9f,   4.0f,   4.1f,   4.2f,   4.3f,
    4.4f,   4.5f,   4.6f,   4.7f,   4.8f,   4.9f,   5.0f,   5.0f,   5.1f,   5.2f,   5.3f,
    5.4f,   5.5f,   5.6f,   5.7f,   5.8f,   5.9f,   6.0f,
};
// clang-format on

QString AllData::lfoRateText(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("0 Hz");
    return QString::number(double(LfoRateTable[raw]), 'f', 2) + QStringLiteral(" Hz");
}

QString AllData::fxEqGainText(int raw)
{
    if (!effectRawValid(raw))
        return QStringLiteral("-12 dB");
    // The table has 0 dB at raw 64, with steps about twice as coarse below it as above: -12 dB at
    // 0, +6 dB at 127.
    return QString::number(double(FxEqGainTable[raw]), 'f', 2) + QStringLiteral(" dB");
}

QString AllData::pitchText(int raw)
{
    // 64 is no shift, and the range is 12 steps either way: 52 reads "-12", 76 reads "12". Values
    // outside read the same as the centre.
    if (raw >= 52 && raw <= 76)
        return QString::number(raw - 64);
    return QStringLiteral("0");
}

QString AllData::reverbPresetName(int number)
{
    // The null entry at index 0 lets the preset number index the array directly. A name added here
    // also needs the range check below widened.
    static const char *const names[] = {
        nullptr,
        QT_TRANSLATE_NOOP("QLabel", "房间 1"),
        QT_TRANSLATE_NOOP("QLabel", "房间 2"),
        QT_TRANSLATE_NOOP("QLabel", "小房间 1"),
        QT_TRANSLATE_NOOP("QLabel", "小房间 2"),
        QT_TRANSLATE_NOOP("QLabel", "大房间"),
        QT_TRANSLATE_NOOP("QLabel", "厅堂 1"),
        QT_TRANSLATE_NOOP("QLabel", "厅堂 2"),
        QT_TRANSLATE_NOOP("QLabel", "厅堂 3"),
        QT_TRANSLATE_NOOP("QLabel", "混响+延时 1"),
        QT_TRANSLATE_NOOP("QLabel", "混响+延时 2"),
        QT_TRANSLATE_NOOP("QLabel", "混响+延时 3"),
        QT_TRANSLATE_NOOP("QLabel", "混响 + 延时 4"),
        QT_TRANSLATE_NOOP("QLabel", "混响+延时 5"),
        QT_TRANSLATE_NOOP("QLabel", "混响+延时 6"),
        QT_TRANSLATE_NOOP("QLabel", "双延时+混响 1"),
        QT_TRANSLATE_NOOP("QLabel", "双延时+混响 2"),
        QT_TRANSLATE_NOOP("QLabel", "双延时+混响 3"),
        QT_TRANSLATE_NOOP("QLabel", "专业"),
        QT_TRANSLATE_NOOP("QLabel", "实力"),
        QT_TRANSLATE_NOOP("QLabel", "会议"),
    };
    if (number >= 1 && number <= 20)
        return labelTr(names[number]);
    if (number == 41)
        return labelTr(QT_TRANSLATE_NOOP("QLabel", "PARTY HOUSE1"));
    if (number == 42)
        return labelTr(QT_TRANSLATE_NOOP("QLabel", "PARTY HOUSE2"));
    // Numbers without a name, such as 0 or 21 to 40, give a null string.
    return QString();
}

float AllData::clampQ(float q)
{
    return qBound(0.3f, q, 15.0f);
}

int AllData::clampFreq(int hz)
{
    return qBound(20, hz, 20000);
}

float AllData::clampEqGain(float db)
{
    return qBound(-12.0f, db, 12.0f);
}

void AllData::unusedNoop() {}

int AllData::unusedPassA(int v)
{
    return v;
}

int AllData::unusedPassB(int v)
{
    return v;
}

int AllData::unusedPassC(int v)
{
    return v;
}

int AllData::unusedZero()
{
    return 0;
}
