#pragma once

#include <QByteArray>
#include <QVector>

// Finds the unit's frames in the bytes received from one address. Pure: no sockets, no
// link state; the link decides what a reply settles and acknowledges requests.
class ReceiveParser
{
public:
    struct Frame
    {
        enum Kind
        {
            Reply,
            Request
        };
        Kind kind = Reply;
        QByteArray header; // marker and sequence number (4 bytes)
        quint8 seq = 0;
        QByteArray payload; // command byte first; empty for a bare acknowledgement
    };

    // Appends bytes to buffer and takes every whole, checked frame out of it, in the order
    // the rules find them. What may still become a frame stays in buffer: never more than one
    // frame of the largest plausible length. Requests whole but for a wrong sum are dropped;
    // given spoiled, they are listed there as they came (nothing in them is to be trusted, but
    // a repeat of the same number and bytes is most likely the same request sent again).
    static QVector<Frame> parse(QByteArray &buffer, const QByteArray &bytes,
                                QVector<Frame> *spoiled = nullptr);
};
