#pragma once

#include "share/channel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstddef>

// Byte-packed device records. Their raw bytes are stored in user-mode files, so every
// offset below is a file format.
#pragma pack(push, 1)
struct FxParamData
{
    quint8 Preset;          // 0
    quint8 Mode[5];         // 1
    quint8 WahWah[5];       // 6
    quint8 Distortion[9];   // 11
    quint8 PitchShift[6];   // 20
    quint8 ReverbDelay[12]; // 26
    quint8 ModeFx[9];       // 38
};

struct ChData
{
    quint8 Vol;             // 0
    quint8 Mute;            // 1
    quint8 reserved2;       // 2
    quint8 Gain;            // 3
    quint8 MF;              // 4
    quint8 Phantom48V;      // 5
    quint8 Phase;           // 6
    quint8 reserved7;       // 7
    quint8 Balance;         // 8
    quint16 Delay;          // 9
    quint16 DelayR;         // 11
    quint8 GateThreshold;   // 13
    quint8 GateAttack;      // 14
    quint8 GateHold;        // 15
    quint8 GateRelease;     // 16
    quint8 GateOn;          // 17
    quint8 CompThreshold;   // 18
    quint8 CompRatio;       // 19
    quint8 CompAttack;      // 20
    quint8 CompRelease;     // 21
    quint8 CompOn;          // 22
    quint8 CompParam6;      // 23
    quint8 CompParam7;      // 24
    quint8 reserved25;      // 25
    quint8 BassOn;          // 26
    quint8 BassParam[2];    // 27
    quint8 FxSend[2];       // 29
    quint8 reserved31[2];   // 31
    quint8 AuxSend[6];      // 33
    quint8 reserved39[6];   // 39
    quint8 AuxSendPre[6];   // 45
    quint8 reserved51[6];   // 51
    quint8 ToL;             // 57
    quint8 ToR;             // 58
    quint8 Pan;             // 59
    quint8 OtgSend;         // 60
    quint8 reserved61[32];  // 61
    qint32 LowCutFreq;      // 93
    quint8 LowCutType;      // 97
    quint8 reserved98[3];   // 98
    qint32 HighCutFreq;     // 101
    quint8 HighCutType;     // 105
    quint8 EqOn;            // 106
    quint16 EqGain[15];     // 107
    quint8 reserved137[32]; // 137
    quint8 EqQ[15];         // 169
    quint8 reserved184[17]; // 184
    qint32 EqFreq[15];      // 201
    quint8 reserved261[64]; // 261
    quint8 EqType[15];      // 325
    quint8 reserved340[21]; // 340
    FxParamData FxParam;    // 361
};

struct DcaData
{
    quint8 Mute;           // 0
    quint8 Vol;            // 1
    quint8 Group[27];      // 2
    quint8 reserved29[25]; // 29
};
#pragma pack(pop)

static_assert(sizeof(FxParamData) == 47, "FxParamData layout");
static_assert(sizeof(ChData) == 408, "ChData layout");
static_assert(offsetof(ChData, EqGain) == 107 && offsetof(ChData, EqFreq) == 201, "ChData EQ");
static_assert(offsetof(ChData, FxParam) == 361, "ChData FxParam");
static_assert(sizeof(DcaData) == 54, "DcaData layout");

class QByteArray;
struct ComData;
struct DeviceState;
class QLabel;
class QLineEdit;
class QToolButton;

// Meter level -> dB: ((level * 20 / 3, integer division) - 320) / 10 in single precision.
// Nothing refers to it; kept with the other conversions.
float levelToDb(int level);

// The whole unit state in raw device units. Only static members; used from the GUI thread.
class AllData : public QObject
{
    Q_OBJECT
public:
    static constexpr int ChannelCount = 27;
    static constexpr int DcaCount = 4;
    static constexpr int LinkCount = 16;
    static constexpr int NotLinked = 200;

    static ChData AllChData[ChannelCount];
    static DcaData DCA[DcaCount];
    static int Link[LinkCount];
    static int MaxVol[ChannelCount];
    static int MeterLevel[ChannelCount][2];
    static int CurrentMode;
    static int ChargeState;
    static int FxSaveSlot;
    static quint8 FrameSeq;
    static QString DeviceIp;
    static QString NetMask;
    static QString Gateway;
    static QString SoftwareVersion;
    static QString ModelName;
    static QString ReleaseDate;
    static QString CurrentAddress;
    static QString NetAddress;
    static QStringList IpParts;
    static QList<int> CopyTargets;

    // The stereo-link partner of flat channel f: f ^ 1 when f is an input 0..15 and the pair
    // names each other (Link[f] == f ^ 1 and Link[f ^ 1] == f), else -1. This is the one link
    // rule: Link comes from the unit and from files and can hold any byte, a half-linked pair
    // included, so nothing indexes with it or tests one entry alone.
    static int linkedPartner(int f);

    // Start-up defaults (written once by the main window before any device is linked).
    static void applyStartupDefaults();

    static QString chTypeName(int type);

    // ---- value and text conversions
    // Pure functions of their arguments (the widget setters aside).
    // Fader law: FaderPos 0..250 <-> dB text; 190 = "0", 0 = -120.0 (shown as "- ∞").
    static QString faderToDbText(int pos);
    static int dbTextToFader(const QString &text);
    static int dbToFader(double db); // the inverse law of a level as read
    static void setFaderText(QLineEdit *edit, int pos);
    static void setFaderText(QLabel *label, int pos); // the second, identical setter
    static QString numericFilter(const QString &text);
    static QString delayText(int samples);
    static QString panText(int pan);
    static QString feedbackText(int level);
    static float gainToDb(int raw);
    static int dbToGain(float db);

    // Processing-editor texts.
    static QString gateThresholdText(int raw);
    static QString offset50Text(int raw);
    static QString ratioText(int raw);
    static QString compAttackText(int raw);
    static QString compReleaseText(int raw);

    // Effect texts; raw is a section byte 0..127, anything else (taken unsigned) gives the
    // fixed fallback text.
    static QString msText127(int raw);
    static QString msText20(int raw);
    static QString msText1200(int raw);
    static QString hzText1200(int raw);
    static QString hzText1500(int raw);
    static QString hzText8000(int raw);
    static QString percentText100(int raw);
    static QString percentText200(int raw);
    static QString lfoRateText(int raw);
    static QString fxEqGainText(int raw);
    static QString pitchText(int raw);
    static QString reverbPresetName(int number);
    static const float LfoRateTable[128];
    static const float FxEqGainTable[128];

    // Switch-button look: returns 0 for on, 1 for off.
    static int setSwitchButton(bool on, QToolButton *button);

    // Conversions without callers: clamps and five trivial members.
    static float clampQ(float q);
    static int clampFreq(int hz);
    static float clampEqGain(float db);
    static void unusedNoop();
    static int unusedPassA(int v);
    static int unusedPassB(int v);
    static int unusedPassC(int v);
    static int unusedZero();

    // ---- command payloads and frames
    // Record number 0..26 of a (kind, index) pair, or -1 where the pair names no channel record
    // (unknown kind, index past its kind, DCA, OTG). Payloads and blocks for such pairs are empty.
    static int recordNumber(int type, int index);
    // The entries of CopyTargets (flat channels) as indexes within the kind of the copy's
    // source (type, index). False when the source has no record or an entry is the source
    // itself or a channel of another kind: such a copy is neither applied nor sent.
    static bool copyTargetIndexes(int type, int index, QList<int> *indexes = nullptr);
    static quint8 typeToCommand(int type);
    static int commandToType(int command);
    // Payload of a command; empty when the type has none. Unused arguments are -1.
    static QByteArray buildPayload(int type, int a = -1, int b = -1, int c = -1, int d = -1);
    // Cuts the text at every "." into IpParts; the text is consumed.
    static void splitAddress(QString &address);
    // The 12 bytes of address, mask and gateway; a missing or non-numeric part is 0.
    static QByteArray networkBody(const QString &ip, const QString &mask, const QString &gateway);
    // The four bytes from `from` as a dotted address ("192.168.1.88"), each byte unsigned.
    static QString dottedAddress(const QByteArray &bytes, int from);
    static void buildFrame(ComData &frame, int type, int a = -1, int b = -1, int c = -1,
                           int d = -1);
    static quint8 nextSeq();

    // ---- device state blocks and the user-mode image
    // Each operation works on any DeviceState; those the application needs also on the model
    // (the statics).
    static constexpr int FullStateSize = 3397;
    static constexpr int ChannelBlockSize = 132;
    static constexpr int MeterBlockSize = 32;
    static constexpr int UserModeImageSize = 11258;

    // The model as a state of its own, and back: everything a DeviceState holds.
    static DeviceState modelState();
    static void setModelState(const DeviceState &state);

    static QByteArray fullState();
    static QByteArray fullState(const DeviceState &state);
    // False, and nothing written, when the block is shorter than FullStateSize.
    static bool parseFullState(const QByteArray &block);
    static bool parseFullState(DeviceState &state, const QByteArray &block);

    static QByteArray channelBlock(int record);
    static QByteArray channelBlock(const DeviceState &state, int record);
    static bool parseChannelBlock(DeviceState &state, int record, const QByteArray &block);

    // Band count, switches, cuts and bands of one channel; empty for a kind without EQ.
    static QByteArray eqBlock(int type, int index);
    static QByteArray eqBlock(const DeviceState &state, int type, int index);
    static bool parseEqBlock(DeviceState &state, int type, int index, const QByteArray &block);

    static QByteArray meterBlock(const DeviceState &state);
    static bool parseMeterBlock(const QByteArray &block);
    static bool parseMeterBlock(DeviceState &state, const QByteArray &block);

    static QByteArray saveUserMode(int mode);
    static QByteArray saveUserMode(const DeviceState &state, int mode);
    // On success the bytes read are removed from data; on failure data and model are untouched.
    static bool loadUserMode(int mode, QByteArray &data);
    static bool loadUserMode(DeviceState &state, int mode, QByteArray &data);
};
