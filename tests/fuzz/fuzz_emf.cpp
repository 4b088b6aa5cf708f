// Enhanced metafiles (EMF) from bytes: card and set pictures, drops and the clipboard.

#include "metafilefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return Fuzz::metafile(data, size, MetafileReader::Kind::Emf);
}
