#pragma once

#include "sim/simoptions.h"

#include <QByteArray>
#include <QList>
#include <random>

// Draws the fault decisions for one unit from a seeded generator. Used from the unit's
// thread only; the settings are replaced as a whole.
class SimFaultPlan
{
public:
    explicit SimFaultPlan(quint32 seed = 1) : rng_(seed) {}

    void setFaults(const SimFaults &faults) { faults_ = faults; }
    const SimFaults &faults() const { return faults_; }

    bool dropIncoming() { return chance(faults_.dropIncoming); }
    bool dropAnswer() { return chance(faults_.dropAnswers); }
    bool duplicateAnswer() { return chance(faults_.duplicateAnswers); }
    // An acknowledgement of a report that gets lost (one of faults().loseAcks, counted down).
    bool loseAck();
    // Flips the sum byte of a frame that has one, with the configured share.
    void maybeCorrupt(QByteArray &frame);
    // The frame cut into pieces: itself when it is not split, else 2 or 3 non-empty pieces
    // cut at random points.
    QList<QByteArray> pieces(const QByteArray &frame);

private:
    bool chance(double share);

    SimFaults faults_;
    std::mt19937 rng_;
};
