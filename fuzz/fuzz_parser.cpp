// The receive parser on arbitrary bytes cut into arbitrary reads.
#include "communication/receiveparser.h"
#include "share/framing.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte seeds the read sizes, so one input covers many ways of cutting it.
    unsigned cut = data[0] | 1u;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const int total = int(size - 1);
    QByteArray buffer;
    int fed = 0;
    qint64 delivered = 0;
    while (fed < total) {
        cut = cut * 1103515245u + 12345u;
        const int n = qMin(total - fed, int(1 + (cut >> 16) % 64));
        const auto frames = ReceiveParser::parse(buffer, QByteArray(bytes + fed, n));
        fed += n;
        for (const ReceiveParser::Frame &f : frames) {
            const QByteArray &marker = f.kind == ReceiveParser::Frame::Request
                                           ? framing::requestMarker()
                                           : framing::replyMarker();
            if (f.header.size() != 4 || !f.header.startsWith(marker) ||
                quint8(f.header[3]) != f.seq || f.payload.size() > framing::MaxPayload)
                abort();
            delivered += f.payload.size() + (f.payload.isEmpty() ? 6 : 7);
        }
        // Nothing is invented: the buffer and the frames never exceed what came in.
        if (buffer.size() + delivered > fed)
            abort();
        // Nothing waits for more than the largest frame there can be: a corrupt header cannot
        // hold back what follows it.
        if (buffer.size() >= framing::MaxFrameSize)
            abort();
    }
    return 0;
}
