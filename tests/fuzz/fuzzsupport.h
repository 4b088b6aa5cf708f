#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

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

// Writes bytes to a file of the folder; false when it cannot be written whole.
bool writeFile(const QString &folder, const QString &name, const QByteArray &bytes);

// The program's data folder with a new database, made once for the process, for the readers that
// store what they read or find their files there. Ends with "/"; empty when it cannot be made.
QString dataFolder();

// Answers every question to the user as given (message boxes by their buttons: yes for Yes/No,
// OK otherwise; input boxes with the empty text; modal windows closed), so that no input waits on
// a dialog; forgets the questions asked before. messageBox, when given, answers the message
// boxes instead.
void answerQuestions(const std::function<int(const QString &text, int buttons)> &messageBox = {});

// The bytes of a file of coded records from an input written as plain text: an input that begins
// with "#" gives its fields, separated by "|", each as a record, after rawHead bytes taken as they
// stand; any other input is taken as it is. Mutations of the plain form reach far deeper into a
// reader than changes to the shifted bytes, while the raw form still tries the records' framing.
// With utf16, each field's text (UTF-8 in the input) is written as UTF-16LE bytes.
QByteArray codedFile(const QByteArray &input, qsizetype rawHead = 0, bool utf16 = false);

} // namespace Fuzz
