#pragma once

// The command byte that opens every payload, in both directions.
enum DeviceCommand : unsigned char
{
    CMD_VOL = 0x01,
    CMD_MUTE = 0x02,
    CMD_03 = 0x03, // known only as a reply code
    CMD_EQ = 0x04,
    CMD_COMP = 0x05,
    CMD_GATE = 0x06,
    CMD_DELAY = 0x07,
    CMD_PHASE = 0x08,
    CMD_GAIN = 0x09,
    CMD_FEEDBACK = 0x0A,
    CMD_PHANTOM = 0x0B,
    CMD_PAN = 0x20,
    CMD_SEND = 0x21,
    CMD_SEND_PRE = 0x22,
    CMD_DYN_BASS = 0x30,
    CMD_FX = 0xBF,
    CMD_CHARGE = 0xD0,
    CMD_NETWORK = 0xD1,
    CMD_MAX_VOL = 0xD2,
    CMD_CONNECT = 0xF0,
    CMD_DEVICE_STATUS = 0xF1, // device only
    CMD_STATE = 0xF2,
    CMD_USER_MODE = 0xF3,
    CMD_RESET = 0xF4,
    CMD_METER = 0xF5,
    CMD_COPY = 0xF6,
    CMD_DEVICE_INFO = 0xF7, // device only
    CMD_LINK = 0xF9,
    CMD_QUERY = 0xFF,
};
