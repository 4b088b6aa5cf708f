#pragma once

#include <QByteArray>
#include <QString>

// Conversions between texts and byte arrays used by the set files.

// Two upper-case hexadecimal digits per byte; empty for no bytes.
QString BytesToHex(const QByteArray &bytes);
// The bytes of a text of hexadecimal digit pairs (either case). A last digit without a partner
// is dropped, and a pair that is no hexadecimal number gives the byte 0.
void HexToBytes(const QString &text, QByteArray &bytes);
// One byte per character: the low byte of its code, so a text that holds a file's bytes one per
// character turns back into those bytes.
void StringToAnsiBytes(const QString &text, QByteArray &bytes);
