#pragma once

#include <QByteArray>

// Byte codec of the firmware update exchange over the serial line. Pure functions only:
// the worker that owns the port and the simulated unit both build and judge frames here,
// so the two sides can never disagree about a byte.

// Codes of UpdateThread::error. The worker itself raises UpdateHeaderError (the file has
// nothing to send), UpdateNoResponse and UpdateDeviceError; the dialog has a text for each.
enum UpdateError
{
    UpdateHeaderError = 1,
    UpdateFrameCountError = 2,
    UpdateChecksumError = 3,
    UpdateNoResponse = 4,
    UpdateDeviceError = 5,
};

// How far a gathered answer has come: too short to judge yet, or judged.
enum class UpdateAnswer
{
    Incomplete, // a proper beginning; wait for the rest
    Wrong,      // cannot be the expected answer
    Continue,   // handshake: the unit wants the confirming request
    Ready,      // handshake: the unit is ready for data
    Accepted,   // data: acknowledgement of the frame in flight with a valid check byte
    BadCheck,   // data: acknowledgement of the frame in flight, check byte fails the test
};

// The two 9-byte requests that switch the unit into its update mode:
// 55 AA 7E, command (01 opening, 02 confirming), "TQ40", and a byte that makes the
// whole request sum to 0 modulo 256.
namespace UpdateHandshakeFrame {
constexpr int Size = 9;
constexpr unsigned char Prefix[3] = {0x55, 0xAA, 0x7E};
constexpr unsigned char OpeningCommand = 0x01;
constexpr unsigned char ConfirmingCommand = 0x02;
constexpr unsigned char Tag[4] = {'T', 'Q', '4', '0'};
QByteArray opening();
QByteArray confirming();
} // namespace UpdateHandshakeFrame

// The unit's answer in the entry phase: 55 AA 7F and a status byte; bytes after the
// fourth are ignored.
namespace UpdateHandshakeReply {
constexpr int MinSize = 4;
constexpr unsigned char Prefix[3] = {0x55, 0xAA, 0x7F};
constexpr unsigned char ContinueStatus = 0x01;
constexpr unsigned char ReadyStatus = 0x02;
QByteArray build(unsigned char status);
// Incomplete, Continue, Ready or Wrong.
UpdateAnswer judge(const QByteArray &bytes);
} // namespace UpdateHandshakeReply

// 01 01 seq L data[L] check; the check byte makes the whole frame sum to 0 modulo 256.
namespace UpdateDataFrame {
constexpr int MaxChunk = 128;
constexpr int HeaderSize = 4;
// Frame for the head of remaining (at most MaxChunk bytes); remaining must not be empty.
QByteArray build(const QByteArray &remaining, int seq);
// 256 minus the sum of bytes, modulo 256.
unsigned char checkByte(const QByteArray &bytes);
// Sequence numbers run 1..255 and then start again at 1; 0 is never used.
int nextSequence(int seq);
} // namespace UpdateDataFrame

// 01 01 seq 00 b, sent when no file bytes remain; b is the check byte of the last
// acknowledgement minus 1. No check byte of its own.
namespace UpdateEndFrame {
constexpr int Size = 5;
QByteArray build(int seq, unsigned char endByte);
} // namespace UpdateEndFrame

// The unit's acknowledgement: 01 01 seq x c; bytes after the fifth are ignored.
namespace UpdateDataAck {
constexpr int MinSize = 5;
// With t = 2 + seq + x: 256 - t while t is at most 256, else FF.
unsigned char expectedCheck(int seq, unsigned char x);
bool checkValid(int seq, unsigned char x, unsigned char check);
QByteArray build(int seq, unsigned char x, unsigned char check);
// Incomplete, Accepted, BadCheck or Wrong, for the frame in flight with number seq.
UpdateAnswer judge(const QByteArray &bytes, int seq);
} // namespace UpdateDataAck
