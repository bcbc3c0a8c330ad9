// Every row of the command catalogue against the parts that read it: a payload built from a
// varied model and applied to an empty state gives the row's fields back and nothing else,
// the send queue keys the frame on the row's addressing, and a linked partner takes over the
// row's fields exactly when the row says so.
#include "codecfixture.h"

#include "communication/VrSendDatahandle.h"
#include "share/channelkinds.h"
#include "share/comdata.h"
#include "share/commandapplier.h"
#include "share/commandcatalogue.h"
#include "share/devicestate.h"
#include "share/messagetype.h"

#include <QtTest>
#include <cstring>

namespace {

struct Case
{
    const CommandRow *row;
    int args[4];
    int kind, index, element;
};

// Payload bytes of the kind, the index, the element and a member's kind (its index follows)
// by layout, 0 for none: the test's own reading of the layouts.
struct Places
{
    int kind, index, element, member;
};
constexpr Places kPlaces[] = {
    {0, 0, 0, 0}, // bare
    {1, 2, 0, 0}, // kind index
    {2, 3, 0, 0}, // sub kind index
    {3, 4, 2, 0}, // sub element kind index
    {1, 2, 4, 0}, // kind index dstKind dstIndex
    {1, 2, 0, 3}, // kind group memberKind memberIndex
    {0, 0, 0, 0}, // free
    {0, 0, 0, 0}, // written out
};

// The builder's arguments for a row, a (kind, index) pair and an element (argument i is
// payload byte i + 1).
Case makeCase(const CommandRow &row, int kind, int index, int element, int memberKind,
              int memberIndex)
{
    Case c{&row, {-1, -1, -1, -1}, kind, index, element};
    const Places &p = kPlaces[int(row.layout)];
    auto put = [&](int at, int value) {
        if (at > 0)
            c.args[at - 1] = value;
    };
    put(p.kind, kind);
    put(p.index, index);
    put(p.element, element);
    put(p.member, memberKind);
    put(p.member ? p.member + 1 : 0, memberIndex);
    if (row.matchAt > 0)
        c.args[row.matchAt - 1] = row.matchValue;
    return c;
}

// The bytes of a row's target record in a state (the model's, or a unit's).
quint8 *targetBytes(const CommandRow &row, ChData *channels, DcaData *dcas, int *limits, int kind,
                    int index)
{
    switch (row.target) {
    case CommandTarget::Channel:
        return reinterpret_cast<quint8 *>(&channels[AllData::recordNumber(kind, index)]);
    case CommandTarget::MainRecord:
        return reinterpret_cast<quint8 *>(&channels[channelKind(CH_MAIN)->firstRecord]);
    case CommandTarget::Dca:
        return reinterpret_cast<quint8 *>(&dcas[index]);
    case CommandTarget::LevelLimit:
        return reinterpret_cast<quint8 *>(&limits[AllData::recordNumber(kind, index)]);
    case CommandTarget::None:
        break;
    }
    return nullptr;
}

quint8 *modelTarget(const Case &c)
{
    return targetBytes(*c.row, AllData::AllChData, AllData::DCA, AllData::MaxVol, c.kind, c.index);
}

// Gives every field of the case distinct values that fit its wire form (a frequency in 16
// bits, a level limit in one byte), beyond the effect types a selector knows, so that an
// effect type brings no default set.
void varyFields(const Case &c, int seed)
{
    quint8 *record = modelTarget(c);
    int k = 0;
    for (const CommandField &f : c.row->fields) {
        if (f.stored == 0)
            break;
        quint8 *p = record + f.offset + c.element * f.stored;
        std::memset(p, 0, f.stored);
        for (int b = 0; b < f.wire; ++b)
            p[b] = quint8(0xA0 + seed * 5 + k++);
    }
}

void copyFields(const Case &c, const quint8 *from, quint8 *to)
{
    for (const CommandField &f : c.row->fields) {
        if (f.stored == 0)
            break;
        const int at = f.offset + c.element * f.stored;
        std::memcpy(to + at, from + at, f.stored);
    }
}

bool sameState(const DeviceState &a, const DeviceState &b)
{
    return std::memcmp(a.AllChData, b.AllChData, sizeof a.AllChData) == 0 &&
           std::memcmp(a.DCA, b.DCA, sizeof a.DCA) == 0 &&
           std::memcmp(a.MaxVol, b.MaxVol, sizeof a.MaxVol) == 0;
}

// Cases for every row with fields: each kind with records at its last index (the main's
// balance and the DCA groups where the row says so), the first and last element of arrays.
QList<Case> fieldCases()
{
    QList<Case> out;
    int rowCount = 0;
    const CommandRow *rows = commandRows(rowCount);
    int kindCount = 0;
    const ChannelKind *kinds = channelKinds(kindCount);
    for (int r = 0; r < rowCount; ++r) {
        const CommandRow &row = rows[r];
        if (!row.hasFields())
            continue;
        QList<int> elements{0};
        if (row.elements > 0 && row.layout != CommandLayout::KindIndexMember)
            elements.append(row.elements - 1);
        for (int e : elements) {
            if (row.target == CommandTarget::Dca) {
                // A membership names a member channel: the first input, the main.
                out.append(makeCase(row, CH_DCA, AllData::DcaCount - 1, 0, CH_INPUT, 0));
                if (row.layout == CommandLayout::KindIndexMember)
                    out.append(makeCase(row, CH_DCA, 0, AllData::ChannelCount - 1, CH_MAIN, 0));
                continue;
            }
            if (row.target == CommandTarget::MainRecord) {
                out.append(makeCase(row, CH_MAIN, 0, e, -1, -1));
                continue;
            }
            for (int k = 0; k < kindCount; ++k) {
                // The main's pan byte is its balance: that row says it.
                if (row.type == MT_PAN && kinds[k].type == CH_MAIN)
                    continue;
                out.append(makeCase(row, kinds[k].type, kinds[k].count - 1, e, -1, -1));
            }
        }
    }
    return out;
}

QString describe(const Case &c)
{
    return QStringLiteral("row type %1 command %2 match %3=%4 kind %5 index %6 element %7")
        .arg(c.row->type)
        .arg(c.row->command, 2, 16, QLatin1Char('0'))
        .arg(c.row->matchAt)
        .arg(c.row->matchValue)
        .arg(c.kind)
        .arg(c.index)
        .arg(c.element);
}

} // namespace

class TstCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void init() { fixture::fillPattern(); }

    void fieldsTravelThere();
    void keyFollowsRow();
    void mirrorFollowsRow();
    void editorsFindTheirSubCode();
    void footprintIsWhatApplies();
};

void TstCatalogue::fieldsTravelThere()
{
    const QList<Case> cases = fieldCases();
    QVERIFY(cases.size() > 100);
    int seed = 0;
    for (const Case &c : cases) {
        varyFields(c, seed++ % 8);
        const QByteArray payload =
            AllData::buildPayload(c.row->type, c.args[0], c.args[1], c.args[2], c.args[3]);
        const int head = c.row->headLength();
        QVERIFY2(payload.size() == 1 + head + c.row->wireLength(), qPrintable(describe(c)));
        QByteArray expectedHead(1, char(c.row->command));
        for (int i = 0; i < head; ++i)
            expectedHead.append(char(quint8(c.args[i])));
        QVERIFY2(payload.startsWith(expectedHead), qPrintable(describe(c)));

        DeviceState state;
        DeviceState expected;
        copyFields(c, modelTarget(c),
                   targetBytes(*c.row, expected.AllChData, expected.DCA, expected.MaxVol, c.kind,
                               c.index));
        QVERIFY2(CommandApplier::apply(state, payload) == CommandApplier::Applied,
                 qPrintable(describe(c)));
        QVERIFY2(sameState(state, expected), qPrintable(describe(c)));

        // One byte short of the fields: refused, nothing stored.
        DeviceState cut;
        QVERIFY2(CommandApplier::apply(cut, payload.chopped(1)) == CommandApplier::Malformed,
                 qPrintable(describe(c)));
        QVERIFY2(sameState(cut, DeviceState()), qPrintable(describe(c)));
    }
}

void TstCatalogue::keyFollowsRow()
{
    const QList<Case> cases = fieldCases();
    int rowCount = 0;
    const CommandRow *rows = commandRows(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        const CommandRow &row = rows[r];
        Case c{&row, {0, 1, CH_FX, 0}, CH_FX, 1, 0};
        if (row.hasFields()) {
            for (const Case &f : cases)
                if (f.row == &row) {
                    c = f;
                    break;
                }
        } else if (row.type == MT_COPY) {
            // Rows without fields are built from their written-out bodies: arguments that
            // give each one a payload.
            c.args[0] = CH_INPUT;
            c.args[1] = 0;
            AllData::CopyTargets = {1};
        } else if (row.matchAt == 1) {
            c.args[0] = row.matchValue;
        }
        ComData frame;
        AllData::buildFrame(frame, row.type, c.args[0], c.args[1], c.args[2], c.args[3]);
        QVERIFY2(!frame.data.isEmpty(), qPrintable(describe(c)));
        const QByteArray payload = frame.data.mid(6, frame.data.size() - 7);
        QVERIFY2(commandRowOf(payload) == &row, qPrintable(describe(c)));
        const QByteArray key = VrSendDatahandle::parameterKey(frame.data);
        switch (row.merge) {
        case CommandMerge::OnHead:
            QVERIFY2(row.headLength() >= 0, qPrintable(describe(c)));
            QCOMPARE(key, payload.left(1 + row.headLength()));
            break;
        case CommandMerge::Neutral:
            QVERIFY2(key.startsWith('\0'), qPrintable(describe(c)));
            break;
        case CommandMerge::Never:
            QVERIFY2(key.isEmpty(), qPrintable(describe(c)));
            break;
        }
    }
}

void TstCatalogue::mirrorFollowsRow()
{
    for (const Case &c : fieldCases()) {
        if (c.row->target != CommandTarget::Channel)
            continue;
        varyFields(c, 3);
        const ChData &from = *reinterpret_cast<const ChData *>(modelTarget(c));
        ChData to{};
        ChData expected{};
        if (c.row->mirrored)
            copyFields(c, reinterpret_cast<const quint8 *>(&from),
                       reinterpret_cast<quint8 *>(&expected));
        QCOMPARE(mirrorCommandFields(c.row->type, c.args, from, to), c.row->mirrored);
        QVERIFY2(std::memcmp(&to, &expected, sizeof to) == 0, qPrintable(describe(c)));
    }
    // An element outside the row's array copies nothing.
    int rowCount = 0;
    const CommandRow *rows = commandRows(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        if (!rows[r].mirrored || rows[r].elements == 0)
            continue;
        const Case c = makeCase(rows[r], CH_INPUT, 0, rows[r].elements, -1, -1);
        const ChData none{};
        ChData to{};
        QVERIFY(!mirrorCommandFields(rows[r].type, c.args, AllData::AllChData[0], to));
        QVERIFY(std::memcmp(&to, &none, sizeof to) == 0);
    }
}

// An editor's slider names its field; the message's sub-code is that field's row.
void TstCatalogue::editorsFindTheirSubCode()
{
    int rowCount = 0;
    const CommandRow *rows = commandRows(rowCount);
    int checked = 0;
    for (int r = 0; r < rowCount; ++r) {
        const CommandRow &row = rows[r];
        if (row.matchAt != 1 || row.target != CommandTarget::Channel)
            continue;
        QCOMPARE(commandSubOf(row.type, row.fields[0].offset), int(row.matchValue));
        ++checked;
    }
    QVERIFY(checked > 20);
    QCOMPARE(commandSubOf(MT_GATE, offsetof(ChData, GateHold)), 4);
    QCOMPARE(commandSubOf(MT_DYN_BASS, offsetof(ChData, BassParam) + 1), 3);
    QCOMPARE(commandSubOf(MT_GATE, offsetof(ChData, CompRatio)), -1);
    QCOMPARE(commandSubOf(MT_VOL, offsetof(ChData, Vol)), -1);
}

QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"

// What the journal keeps for a late state block follows the applier's footprint of each
// command: every record a command changes is in it, anything else it changes says so, and a
// command the applier leaves alone writes nothing. Every row, and the bodies written out.
void TstCatalogue::footprintIsWhatApplies()
{
    QList<QByteArray> payloads;
    for (const Case &c : fieldCases())
        payloads << AllData::buildPayload(c.row->type, c.args[0], c.args[1], c.args[2], c.args[3]);
    AllData::CopyTargets = {4, 5};
    const int bodies[][5] = {
        {MT_STATE, 0, -1, -1, -1},         {MT_STATE, 15, CH_AUX, 1, -1},
        {MT_STATE, 51, CH_INPUT, 3, -1},   {MT_COPY, CH_INPUT, 0, -1, -1},
        {MT_CHARGE, 255, -1, -1, -1},      {MT_NETWORK, -1, -1, -1, -1},
        {MT_LINK, CH_INPUT, 0, -1, -1},    {MT_FX, 1, 1, CH_FX, 1},
        {MT_FX, 1, 0, CH_FX, 0},           {MT_RESET, 0xFB, CH_DCA, 2, -1},
        {MT_RESET, 0xFB, CH_INPUT, 2, -1}, {MT_RESET, 0xFA, -1, -1, -1},
        {MT_USER_MODE, 1, 2, -1, -1},      {MT_USER_MODE, 0, 2, -1, -1},
        {MT_METER, 0x7F, -1, -1, -1},      {MT_QUERY, 0xF2, 0x00, -1, -1},
        {MT_CONNECT, 0x7F, -1, -1, -1},
    };
    for (const auto &b : bodies)
        payloads << AllData::buildPayload(b[0], b[1], b[2], b[3], b[4]);
    const DeviceState before = fixture::seededUnitState(77);
    for (const QByteArray &p : payloads) {
        QVERIFY(!p.isEmpty());
        DeviceState after = before;
        const CommandApplier::Result result = CommandApplier::apply(after, p);
        const CommandApplier::Footprint f = CommandApplier::footprint(p);
        const QByteArray name = p.left(8).toHex(' ');
        QVERIFY2((result == CommandApplier::Applied) == f.writes(), name.constData());
        for (int n = 0; n < AllData::ChannelCount; ++n)
            if (std::memcmp(&before.AllChData[n], &after.AllChData[n], sizeof(ChData)) != 0)
                QVERIFY2(f.records & (1u << n), name.constData());
        DeviceState channelsOnly = after;
        std::memcpy(&channelsOnly.AllChData, &before.AllChData, sizeof before.AllChData);
        if (!fixture::sameState(channelsOnly, before))
            QVERIFY2(f.elsewhere, name.constData());
        QVERIFY2(!f.writes() || !f.key.isEmpty(), name.constData());
    }
}
