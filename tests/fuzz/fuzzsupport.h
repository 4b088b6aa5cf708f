#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The entry point of every fuzz target, in libFuzzer's form: one input, whatever its bytes. A
// target returns 0; a fault ends the process under the sanitizers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace Fuzz {

// The input as bytes, without a copy: a read past its end is a read past the fuzzer's buffer.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The application the readers that lay out text and pictures need, made once (offscreen).
void ensureApplication();

// An empty folder for the readers of files, the same one for every input of the process.
QString emptyFolder();

// The bytes of a file of coded records from an input written as plain text: an input that begins
// with "#" gives its fields, separated by "|", each as a record, after rawHead bytes taken as they
// stand; any other input is taken as it is. Mutations of the plain form reach far deeper into a
// reader than changes to the shifted bytes, while the raw form still tries the records' framing.
QByteArray codedFile(const QByteArray &input, qsizetype rawHead = 0);

} // namespace Fuzz
