// Reading a full-state block into the model, whatever the bytes.
#include "share/alldata.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray block(reinterpret_cast<const char *>(data), int(size));
    if (!AllData::parseFullState(block)) {
        if (size >= size_t(AllData::FullStateSize))
            abort();
        return 0;
    }
    // What was read writes back to a block that reads back to itself.
    const QByteArray once = AllData::fullState();
    if (once.size() != AllData::FullStateSize || !AllData::parseFullState(once) ||
        AllData::fullState() != once)
        abort();
    return 0;
}
