// The mixer page, connected as the main window connects it, logging every editor request of
// its strips and every frame the editor hands to the link:
//   tq40-viewhost home [varied] [select CHANNEL]
// "varied" gives the unit a state in which every strip differs (levels, switches, sends,
// delays, effects, DCA members, the pairs CH3/CH4 and CH7/CH8 linked): the host writes it to
// the unit as a whole state, as loading a file does, and the page shows it once the unit has
// taken it and it was read back (with --offline the page shows it at once).
// "fxtexts" gives the effect returns their longest texts: FX1 the mode PARTY HOUSE1 with
// Medium Detune, FX2 PARTY HOUSE2 with the feedback suppressor and the longest reverb and
// modulation names.
// "select CHANNEL" (ch1..ch16, dig1, dig2, fx1, fx2, a1..a6, main) clicks that channel's
// overview meter once the state is in: the page scrolls to its strip and outlines it.
// With --shot the picture waits for the state and for the meters to have moved.
#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "SHOW/homewindow.h"
#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "homespine.h"
#include "share/alldata.h"
#include "share/channelkinds.h"
#include "share/comdata.h"
#include "share/framing.h"
#include "share/messagetype.h"
#include "tests/views/variedstate.h"
#include "viewarguments.h"
#include "viewregistry.h"

#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void logLine(const QString &line, FILE *to = stdout)
{
    const QByteArray b = line.toLocal8Bit() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), to);
    fflush(to);
}

// "CH3", "DIG1", "FX2", "A4", "MAIN", "DCA1": the channel as the meter bar and the unit's
// panel name it.
QString channelName(int type, int index)
{
    static const struct
    {
        int type;
        const char *name;
    } names[] = {{CH_INPUT, "CH"}, {CH_DIGITAL, "DIG"}, {CH_FX, "FX"},
                 {CH_AUX, "A"},    {CH_MAIN, "MAIN"},   {CH_DCA, "DCA"}};
    for (const auto &n : names)
        if (n.type == type)
            return type == CH_MAIN ? QString::fromLatin1(n.name)
                                   : QString::fromLatin1(n.name) + QString::number(index + 1);
    return QStringLiteral("kind %1 index %2").arg(type).arg(index);
}

// The flat channel a "select" word names, -1 for none.
int channelOfWord(const QString &word)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(ch|dig|fx|aux|a|main)(\\d*)$")).match(word.toLower());
    if (!m.hasMatch())
        return -1;
    const QString kind = m.captured(1);
    const ChType type = kind == QLatin1String("ch")     ? CH_INPUT
                        : kind == QLatin1String("dig")  ? CH_DIGITAL
                        : kind == QLatin1String("fx")   ? CH_FX
                        : kind == QLatin1String("main") ? CH_MAIN
                                                        : CH_AUX;
    const int number = type == CH_MAIN ? 1 : m.captured(2).toInt();
    return AllData::recordNumber(type, number - 1);
}

QString payloadText(const QByteArray &frame)
{
    const QByteArray payload =
        frame.mid(framing::HeaderSize, frame.size() - framing::HeaderSize - 1);
    constexpr int shown = 24;
    if (payload.size() <= shown)
        return QString::fromLatin1(payload.toHex(' '));
    return QStringLiteral("%1 ... (%2 bytes)")
        .arg(QString::fromLatin1(payload.left(shown).toHex(' ')))
        .arg(payload.size());
}

using Request = void (HomeWindow::*)(MessageCtl);
const struct
{
    const char *name;
    Request signal;
} kRequests[] = {
    {"sigSendWind", &HomeWindow::sigSendWind},
    {"sigGateWind", &HomeWindow::sigGateWind},
    {"sigCompWind", &HomeWindow::sigCompWind},
    {"sigPeqWind", &HomeWindow::sigPeqWind},
    {"sigFxParamWind", &HomeWindow::sigFxParamWind},
    {"sigDynamicBassWind", &HomeWindow::sigDynamicBassWind},
    {"sigCopyWind", &HomeWindow::sigCopyWind},
    {"sigLHPassWind", &HomeWindow::sigLHPassWind},
    {"sigCopyOutWind", &HomeWindow::sigCopyOutWind},
};

// What the page waits for and does, shared by the connections below.
struct Session
{
    HomeWindow *home = nullptr;
    bool varied = false;
    bool fxTexts = false;
    int select = -1;
    bool pushed = false;  // the varied state went to the unit
    bool stateIn = false; // the state to show has been read (and shown)
    int meterBlocks = 0;  // meter blocks since then

    QWidget *meter(int flat) const
    {
        if (NewVumeter2 *m = home->stereoMeter(flat))
            return m;
        return home->monoMeter(flat);
    }
    // A click on the channel's overview meter, as the user makes it.
    void selectChannel()
    {
        if (select >= 0)
            QTest::mouseClick(meter(select), Qt::LeftButton);
    }
};

// The effect returns' longest preset, pitch, reverb and modulation texts, in the records.
void longestFxTexts(ChData *records)
{
    const struct
    {
        int flat, preset, pitch;
    } returns[] = {{18, 41, 1}, {19, 42, 4}};
    for (const auto &r : returns) {
        FxParamData &fx = records[r.flat].FxParam;
        fx.Preset = quint8(r.preset);
        fx.Mode[2] = quint8(r.pitch);
        fx.Mode[3] = 9; // 双延时+混响
        fx.Mode[4] = 6; // 步进移相器
    }
}

void installVaried(bool withMeters, bool fxTexts)
{
    const DeviceState s = variedState();
    AllData::parseFullState(AllData::fullState(s));
    // The effect blocks travel apart from the full state.
    if (fxTexts)
        longestFxTexts(AllData::AllChData);
    if (withMeters)
        std::memcpy(AllData::MeterLevel, s.MeterLevel, sizeof AllData::MeterLevel);
}

QWidget *makeHome(ViewHostContext &c)
{
    auto session = std::make_shared<Session>();
    session->varied = hasWord(c.arguments, "varied");
    session->fxTexts = hasWord(c.arguments, "fxtexts");
    const int at = c.arguments.indexOf(QStringLiteral("select"));
    if (at >= 0) {
        session->select = channelOfWord(c.arguments.value(at + 1));
        if (session->select < 0) {
            logLine(QStringLiteral("select wants ch1..ch16, dig1, dig2, fx1, fx2, a1..a6 or "
                                   "main, not \"%1\"")
                        .arg(c.arguments.value(at + 1)),
                    stderr);
            return nullptr;
        }
    }

    auto *home = new HomeWindow;
    session->home = home;
    connectHome(*home, c.changePath, c.dispatcher);
    for (const auto &r : kRequests) {
        const QString name = QString::fromLatin1(r.name);
        QObject::connect(home, r.signal, home, [name](const MessageCtl &m) {
            logLine(QStringLiteral("request %1 %2 value %3")
                        .arg(name, channelName(m.chType, m.chIndex))
                        .arg(m.value));
        });
    }
    QObject::connect(
        &c.changePath, &ChangePath::sigDisposeData, home,
        [](const QString &address, ComData &frame) {
            logLine(QStringLiteral("frame to %1: %2").arg(address, payloadText(frame.data)));
        });

    ChangePath &path = c.changePath;
    QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshAll, home, [session, &path] {
        if (session->varied && !session->pushed) {
            // The unit takes the whole state, reports a DSP update and is read again.
            session->pushed = true;
            installVaried(false, session->fxTexts);
            logLine(QStringLiteral("giving the unit the varied state"));
            path.sendCommand(MT_STATE, 0);
            return;
        }
        if (!session->stateIn) {
            session->stateIn = true;
            session->meterBlocks = 0;
            // The unit's state read back carries no effect blocks: the texts go in here.
            if (session->fxTexts) {
                longestFxTexts(AllData::AllChData);
                session->home->refreshAll();
            }
        }
    });
    QObject::connect(&c.dispatcher, &ReplyDispatcher::sigUpdateMeters, home, [session] {
        if (!session->stateIn)
            return;
        // The meters have moved a little: the outline goes on now in a window.
        if (++session->meterBlocks == 2)
            session->selectChannel();
    });

    if (c.offline) {
        if (session->varied)
            installVaried(true, session->fxTexts);
        home->refreshAll();
        home->updateMeters();
        session->stateIn = true;
        session->meterBlocks = 2;
    } else {
        home->refreshAll();
    }
    c.readyForShot = [session] { return session->stateIn && session->meterBlocks >= 2; };
    c.beforeShot = [session] {
        if (session->select < 0)
            return;
        // A fresh click, and the blink's first tick at once: the picture is taken with the
        // strip outlined, before the next tick.
        session->selectChannel();
        session->home->onTimerCH();
    };
    return home;
}

const ViewRegistrar registrar("home",
                              "the mixer page, logging editor requests and frames: [varied] "
                              "[fxtexts] [select ch1..ch16|dig1|dig2|fx1|fx2|a1..a6|main]",
                              makeHome);

} // namespace
