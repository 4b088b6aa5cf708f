// An MP3 clip (a card's own recording, a word's pronunciation) as the MP3 export reads it to join
// it to the others.

#include "fuzzsupport.h"

#include "export/mp3encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Mp3Encoder::toMergeFormat(Fuzz::bytes(data, size));
    return 0;
}
