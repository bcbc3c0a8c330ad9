// Stereo links as the unit or a file may hand them over: half-linked pairs and junk entries
// beside a real pair. One rule holds on the page, in the change path, on the link buttons, in
// the copy dialog and in the DCA assignment: a pair is linked exactly when its two entries name
// each other. Against the simulated unit, with the frames it receives.
#include "SHOW/copywindows.h"
#include "SHOW/dcaitem.h"
#include "stripcheck.h"
#include "unitpage.h"

#include <QToolButton>
#include <algorithm>
#include <memory>

using namespace homefixture;

namespace {

constexpr int CH1 = 0, CH3 = 2, CH4 = 3, CH5 = 4, CH6 = 5, CH9 = 8, CH15 = 14, CH16 = 15;
constexpr int off = AllData::NotLinked;

// CH1/CH2 junk, CH4 names CH3 alone, CH5 names CH6 alone, CH9 names CH10 alone, CH15/CH16 a
// real pair; every level of its own, nobody in a DCA group.
DeviceState makeSeed()
{
    resetModel();
    DeviceState s;
    AllData::parseFullState(s, AllData::fullState());
    const int links[AllData::LinkCount] = {57, 255, off, CH3, CH6, off, off,  off,
                                           9,  off, off, off, off, off, CH16, CH15};
    for (int n = 0; n < AllData::LinkCount; ++n)
        s.Link[n] = links[n];
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        s.AllChData[f].Vol = quint8(80 + 3 * f);
        s.AllChData[f].Gain = quint8(f);
    }
    return s;
}

// Made once, before the first test: making it resets the model.
const DeviceState &seed()
{
    static const DeviceState s = makeSeed();
    return s;
}

// The table the unit must get: only the real pair, every other entry "not linked".
QByteArray linkTable(std::initializer_list<std::pair<int, int>> pairs)
{
    QByteArray t = QByteArray::fromHex("f9");
    t.append(AllData::LinkCount, char(off));
    for (const auto &p : pairs) {
        t[1 + p.first] = char(p.second);
        t[1 + p.second] = char(p.first);
    }
    return t;
}

std::unique_ptr<UnitPage> unitPage;

// Entries outside a linked pair are all alike "not linked": the unit got them as 200, the
// model keeps what it read.
void pairsOnly(DeviceState &s)
{
    int links[AllData::LinkCount];
    for (int n = 0; n < AllData::LinkCount; ++n)
        links[n] = s.Link[n] == (n ^ 1) && s.Link[n ^ 1] == n ? s.Link[n] : off;
    std::copy(links, links + AllData::LinkCount, s.Link);
}

// The unit and the editor agree on everything, the links read by the rule.
bool agreeOnPairs(const DeviceState &unit)
{
    DeviceState u = unit, model;
    AllData::parseFullState(model, AllData::fullState());
    pairsOnly(u);
    pairsOnly(model);
    return AllData::fullState(u) == AllData::fullState(model);
}

// One edit on a channel of a half-linked or junk pair: the unit gets the channel's own frames
// and nothing for its neighbour.
struct Edit
{
    const char *name;
    std::function<void(UnitPage &)> act;
    QList<QByteArray> sent;
};

const QList<Edit> &editTable()
{
    static const QList<Edit> e = {
        {"CH4 mute (CH4 names CH3)",
         [](UnitPage &p) { click(p.in(CH4, "toolButton_mute")); },
         {QByteArray::fromHex("0201037f")}},
        {"CH5 mute (CH5 names CH6)",
         [](UnitPage &p) { click(p.in(CH5, "toolButton_mute")); },
         {QByteArray::fromHex("0201047f")}},
        {"CH1 mute (junk)",
         [](UnitPage &p) { click(p.in(CH1, "toolButton_mute")); },
         {QByteArray::fromHex("0201007f")}},
        {"CH4 in DCA1",
         [](UnitPage &p) { click(p.home.dcaStrip(0)->memberButton(CH4)); },
         {QByteArray::fromHex("210b0001037f")}},
        {"CH16 mute (a real pair)",
         [](UnitPage &p) { click(p.in(CH16, "toolButton_mute")); },
         {QByteArray::fromHex("02010f7f"), QByteArray::fromHex("02010e7f")}},
    };
    return e;
}

} // namespace

class TstLinksUnit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { unitPage.reset(); }
    void pageShowsTwoSidedPairsOnly();
    void edits_data();
    void edits();
    void faderOfHalfPair();
    void linkButtons_data();
    void linkButtons();
    void copyDialogPicksPairsOnly();
};

void TstLinksUnit::initTestCase()
{
    quietLog();
    unitPage.reset(new UnitPage);
    unitPage->rig.unit().setState(seed());
    QVERIFY(unitPage->rig.link());
}

void TstLinksUnit::pageShowsTwoSidedPairsOnly()
{
    UnitPage &p = *unitPage;
    QVERIFY(p.reseed(seed()));
    for (int k = 0; k < AllData::LinkCount / 2; ++k)
        QCOMPARE(stripcheck::linkedLook(p.home.linkFrame(k)), k == 7);
    stripcheck::page(p.home);
}

void TstLinksUnit::edits_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < editTable().size(); ++i)
        QTest::newRow(editTable()[i].name) << i;
}

void TstLinksUnit::edits()
{
    QFETCH(int, row);
    const Edit &e = editTable()[row];
    UnitPage &p = *unitPage;
    QVERIFY(p.reseed(seed()));
    e.act(p);
    QCOMPARE(p.sentSince(0), e.sent);
    QVERIFY(p.rig.waitUnit(agree, 3000));
    stripcheck::page(p.home);
}

// A fader move on CH4, which names CH3 while CH3 does not name it: only CH4 goes out, and CH3
// keeps its level.
void TstLinksUnit::faderOfHalfPair()
{
    UnitPage &p = *unitPage;
    QVERIFY(p.reseed(seed()));
    drag(p.fader(CH4), 30);
    const QList<QByteArray> sent = p.sentSince(0);
    QVERIFY(!sent.isEmpty());
    for (const QByteArray &frame : sent)
        QVERIFY2(frame.startsWith(QByteArray::fromHex("010103")), frame.toHex(' '));
    QCOMPARE(sent.last(), QByteArray::fromHex("010103") + char(p.fader(CH4)->value()));
    QCOMPARE(AllData::AllChData[CH3].Vol, seed().AllChData[CH3].Vol);
    QVERIFY(p.rig.waitUnit(agree, 3000));
}

void TstLinksUnit::linkButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from"); // the channel whose settings the pair takes
    QTest::addColumn<int>("to");   // its partner, or -1 when the click unlinks
    QTest::addColumn<QByteArray>("table");
    // The half pair CH5/CH6 shows unlinked: CH6's button links it, from CH6.
    QTest::newRow("CH6 links the half pair")
        << "toolButton_Link6" << CH6 << CH5 << linkTable({{CH5, CH6}, {CH15, CH16}});
    QTest::newRow("CH3 links CH3/CH4")
        << "toolButton_Link3" << CH3 << CH4 << linkTable({{CH3, CH4}, {CH15, CH16}});
    QTest::newRow("CH9 links CH9/CH10")
        << "toolButton_Link9" << CH9 << CH9 + 1 << linkTable({{CH9, CH9 + 1}, {CH15, CH16}});
    QTest::newRow("CH15 unlinks the real pair")
        << "toolButton_Link15" << CH15 << -1 << linkTable({});
}

// A confirmed click: the unit gets the table as the rule reads it (junk and half entries as
// "not linked"), a pair that was not linked takes the clicked channel's settings, and the page
// and the unit agree.
void TstLinksUnit::linkButtons()
{
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, table);
    UnitPage &p = *unitPage;
    QVERIFY(p.reseed(seed()));
    p.answerer.setButton(QMessageBox::Yes);
    p.answerer.clear();
    click(child(&p.home, qPrintable(button)));
    QCOMPARE(p.answerer.texts(), QStringList{"正在操作Linked？"});
    const QList<QByteArray> sent = p.sentSince(0);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first(), table);
    if (to >= 0) {
        QCOMPARE(AllData::linkedPartner(from), to);
        QCOMPARE(AllData::AllChData[to].Vol, seed().AllChData[from].Vol);
        QCOMPARE(AllData::AllChData[to].Gain, seed().AllChData[from].Gain);
        // The partner's channel block follows the table.
        QVERIFY(sent.size() >= 2);
        QVERIFY(sent.at(1).startsWith(QByteArray::fromHex("f2fb01") + char(to)));
    } else {
        QCOMPARE(sent.size(), 1);
        QCOMPARE(AllData::linkedPartner(from), -1);
    }
    QVERIFY(p.rig.waitUnit(agreeOnPairs, 3000));
    stripcheck::page(p.home);
}

// Picking a target picks its partner only where the pair is really linked.
void TstLinksUnit::copyDialogPicksPairsOnly()
{
    UnitPage &p = *unitPage;
    QVERIFY(p.reseed(seed()));
    CopyWindows copy;
    copy.show();
    copy.setChannel(channelWord(CH_INPUT, quint8(CH9 + 1)));
    for (const char *b :
         {"toolButton_4", "toolButton_5", "toolButton_1", "toolButton_9", "toolButton_16"})
        click(child(&copy, b));
    QCOMPARE(copy.targets(), (QList<int>{CH4, CH5, CH1, CH9, CH16, CH15}));
}

QTEST_MAIN(TstLinksUnit)
#include "tst_links_unit.moc"
