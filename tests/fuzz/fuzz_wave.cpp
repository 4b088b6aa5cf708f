// The speech program's wave, as the exports read it to make a clip of it.

#include "fuzzsupport.h"

#include "export/mp3encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Mp3Encoder::fromWave(Fuzz::bytes(data, size));
    return 0;
}
