/*
 * Draws each fault from one seeded generator, so the order of the calls decides the outcome: an
 * added or skipped draw shifts all later ones.
 */
#include "sim/simfaultplan.h"

#include "sim/simframes.h"

#include <algorithm>

bool SimFaultPlan::chance(double share)
{
    // The ends return without drawing, so a share of 0 or 1 leaves the generator's sequence as it
    // was.
    if (share <= 0)
        return false;
    if (share >= 1)
        return true;
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < share;
}

bool SimFaultPlan::loseAck()
{
    if (faults_.loseAcks <= 0)
        return false;
    --faults_.loseAcks;
    return true;
}

void SimFaultPlan::maybeCorrupt(QByteArray &frame)
{
    const int at = SimFrames::sumOffset(frame);
    if (at < 0 || !chance(faults_.corruptSums))
        return;
    // Any non-zero change makes the sum wrong.
    const int delta = std::uniform_int_distribution<int>(1, 255)(rng_);
    // The addition wraps in eight bits: F0 plus 20 gives 10, still a different byte.
    frame[at] = char(quint8(frame[at]) + delta);
}

QList<QByteArray> SimFaultPlan::pieces(const QByteArray &frame)
{
    if (frame.size() < 2 || !chance(faults_.splitWrites))
        return {frame};
    // A 2-byte frame has one cut point; asking for two distinct ones there would never end.
    const int cuts = std::min(frame.size() - 1, std::uniform_int_distribution<int>(1, 2)(rng_));
    QList<int> at;
    while (at.size() < cuts) {
        const int p = std::uniform_int_distribution<int>(1, frame.size() - 1)(rng_);
        if (!at.contains(p))
            at.append(p);
    }
    std::sort(at.begin(), at.end());
    QList<QByteArray> out;
    int from = 0;
    for (int p : at) {
        out.append(frame.mid(from, p - from));
        from = p;
    }
    out.append(frame.mid(from));
    return out;
}
