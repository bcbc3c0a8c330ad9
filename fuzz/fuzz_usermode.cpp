// Loading a user-mode image into the model, whatever the bytes.
#include "share/alldata.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 12; // 1..10 are the unit's modes; 0 and 11 must fail cleanly
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QByteArray rest = input;
    const QByteArray before = AllData::saveUserMode(mode);
    if (!AllData::loadUserMode(mode, rest)) {
        // A failed load leaves the data and the model untouched.
        if (rest != input || AllData::saveUserMode(mode) != before)
            abort();
        return 0;
    }
    if (rest.size() >= input.size() || input.right(rest.size()) != rest)
        abort();
    // A loaded model saves to an image that loads back to the same model.
    const QByteArray image = AllData::saveUserMode(mode);
    QByteArray again = image;
    if (!AllData::loadUserMode(mode, again) || !again.isEmpty() ||
        AllData::saveUserMode(mode) != image)
        abort();
    return 0;
}
