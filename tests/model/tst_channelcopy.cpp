// The two rules by which a channel takes another's settings, on bare records: a copy and the
// take-over when a stereo pair is linked. Offsets below are the record layout's own numbers.
#include "share/channelcopy.h"

#include <QtTest>
#include <cstddef>
#include <set>

namespace {

ChData filled(int seed)
{
    ChData ch;
    auto *bytes = reinterpret_cast<quint8 *>(&ch);
    for (int i = 0; i < int(sizeof ch); ++i)
        bytes[i] = quint8(seed + i * 7);
    return ch;
}

// The offsets where the result holds the target's own bytes; every other byte must be the
// source's.
std::set<int> ownBytes(const ChData &from, const ChData &to, const ChData &result)
{
    std::set<int> own;
    const auto *f = reinterpret_cast<const quint8 *>(&from);
    const auto *t = reinterpret_cast<const quint8 *>(&to);
    const auto *r = reinterpret_cast<const quint8 *>(&result);
    for (int i = 0; i < int(sizeof result); ++i) {
        if (r[i] == t[i])
            own.insert(i);
        else if (r[i] != f[i])
            own.insert(-1 - i); // neither: shows as a negative offset
    }
    return own;
}

std::set<int> range(std::size_t from, std::size_t size)
{
    std::set<int> out;
    for (std::size_t i = from; i < from + size; ++i)
        out.insert(int(i));
    return out;
}

} // namespace

class TstChannelCopy : public QObject
{
    Q_OBJECT
private slots:
    void copyKeepsFaderAndMute();
    void linkKeepsSendsPanAndDelay();
};

void TstChannelCopy::copyKeepsFaderAndMute()
{
    const ChData from = filled(1);
    const ChData to = filled(2);
    ChData result = to;
    copyChannelSettings(from, result);
    QCOMPARE(ownBytes(from, to, result), (std::set<int>{0, 1}));
    QCOMPARE(result.Vol, to.Vol);
    QCOMPARE(result.Mute, to.Mute);

    // A channel copied onto itself stays as it is.
    ChData self = from;
    copyChannelSettings(self, self);
    QCOMPARE(QByteArray::fromRawData(reinterpret_cast<const char *>(&self), sizeof self),
             QByteArray::fromRawData(reinterpret_cast<const char *>(&from), sizeof from));
}

void TstChannelCopy::linkKeepsSendsPanAndDelay()
{
    const ChData from = filled(1);
    const ChData to = filled(2);
    ChData result = to;
    takeLinkedSettings(from, result);

    // The partner's own: delay 9-10, the sends, pre/post flags, main assignment and pan 29-59.
    std::set<int> expected = range(9, 2);
    const std::set<int> sends = range(29, 31);
    expected.insert(sends.begin(), sends.end());
    QCOMPARE(ownBytes(from, to, result), expected);
    QCOMPARE(result.Pan, to.Pan);
    QCOMPARE(result.ToL, to.ToL);
    QCOMPARE(result.AuxSendPre[5], to.AuxSendPre[5]);
    // Everything else follows the clicked channel: fader, mute, EQ, dynamics, effects.
    QCOMPARE(result.Vol, from.Vol);
    QCOMPARE(result.Mute, from.Mute);
    // Packed multi-byte fields are read into values: QCOMPARE binds references.
    QCOMPARE(quint16(result.DelayR), quint16(from.DelayR));
    QCOMPARE(qint32(result.EqFreq[14]), qint32(from.EqFreq[14]));
    QCOMPARE(result.FxParam.ModeFx[8], from.FxParam.ModeFx[8]);
}

QTEST_GUILESS_MAIN(TstChannelCopy)
#include "tst_channelcopy.moc"
