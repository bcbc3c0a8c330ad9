#pragma once

// Codes of MessageCtl::type. "UI" codes are emitted by views only and are remapped by the
// change path before a payload is built; "device" codes only arrive from the unit.
enum MessageType : short
{
    MT_CONNECT = 0,
    MT_DEVICE_STATUS = 1, // device
    MT_DEVICE_INFO = 2,   // device
    MT_QUERY = 3,
    MT_STATE = 4,
    MT_USER_MODE = 5,
    MT_METER = 6,
    MT_DYN_BASS = 7,
    MT_CHARGE = 8,
    MT_NETWORK = 9,
    MT_MUTE = 10,
    MT_CMD03 = 11, // device
    MT_GAIN = 12,
    MT_SEND_PRE = 13,
    MT_SEND = 14,
    MT_EQ = 15,
    MT_EQ_ON = 19, // UI
    MT_RESET = 20,
    MT_GATE = 21,
    MT_GATE_ON = 22, // UI
    MT_COMP = 23,
    MT_COMP_ON = 24,       // UI
    MT_LOW_CUT_FREQ = 25,  // UI
    MT_HIGH_CUT_FREQ = 26, // UI
    MT_LOW_CUT_TYPE = 27,  // UI
    MT_HIGH_CUT_TYPE = 28, // UI
    MT_FX_BLOCK2 = 31,     // UI
    MT_PHASE = 32,
    MT_PAN = 33,
    MT_PHANTOM = 34,
    MT_EQ_TYPE = 35,      // UI
    MT_SEND_PRE_SET = 36, // UI
    MT_SEND_37 = 37,      // UI
    MT_SEND_38 = 38,      // UI
    MT_SEND_LR = 39,      // UI, also built
    MT_FEEDBACK = 40,
    MT_VOL = 41,
    MT_BALANCE = 42,
    MT_DELAY = 43,
    MT_FX = 44,
    MT_FX_BLOCK = 45,      // UI
    MT_FX_MODE = 46,       // UI
    MT_FX_RECALL = 47,     // UI
    MT_FX_SAVE = 48,       // UI
    MT_DCA_ASSIGN = 49,    // UI
    MT_CHANNEL_RESET = 50, // UI
    MT_LINK = 51,
    MT_COPY = 52,
    MT_MAX_VOL = 53,
    MT_NETWORK_INFO = 54, // device
};
