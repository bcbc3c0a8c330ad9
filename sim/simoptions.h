#pragma once

#include <QHostAddress>
#include <QString>

// Misbehaviour to inject. Shares are probabilities 0..1, drawn per frame from the unit's seeded
// generator, so a run with the same seed and the same traffic misbehaves the same way.
struct SimFaults
{
    double dropIncoming = 0;     // frames from the PC (requests and acks) ignored as if lost
    double dropAnswers = 0;      // replies and bare acknowledgements not sent
    int delayMs = 0;             // every answer and the reports that follow it leave this late
    double corruptSums = 0;      // frames that leave with a wrong sum byte (frames with a sum)
    double splitWrites = 0;      // frames written in several pieces cut at random points
    double duplicateAnswers = 0; // answers sent twice
    bool rejectIdentity = false; // the identity query is answered F7 01 00 (refusal)
    bool silent = false;         // nothing is sent at all; frames are still received and applied
    int loseAcks = 0;            // the PC's next acknowledgements of reports, as many, get lost
};

struct SimOptions
{
    QHostAddress address = QHostAddress(QStringLiteral("127.0.0.2")); // loopback only
    quint16 port = 8080;
    bool udp = true;
    bool serial = true;
    int meterRateHz = 20; // meter blocks per second while the PC has them on; 0 = none
    quint32 seed = 1;
    int maxDatagram = 1000;   // longer frames leave as several datagrams, like the PC's
    int splitGapMs = 3;       // pause between the pieces of a split frame
    int updateDelayMs = 300;  // between "update in progress" and "update done" reports
    int reportResendMs = 500; // an unacknowledged report goes again after this long
    quint8 reportSeq = 0;     // every report numbered this; 0: numbered 1..255 in turn
    // The first copy of every effect block the unit reports leaves with a wrong sum, as on a
    // noisy line: the PC gets the block only when the unit repeats it (reportResendMs later,
    // or at SimUnit::resendReports), whatever it sent meanwhile, or never when the unit gives up
    // (SimUnit::giveUpReports).
    bool spoilFirstStateReports = false;
    bool logSent = false; // log what the unit writes, too (meter blocks included)
    SimFaults faults;
};
