#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class QIODevice;

// The record of the program's own files: a 2-byte length N (low byte first) followed by N bytes,
// each shifted by a position-dependent amount. Texts travel as UTF-8, so N counts bytes; formats
// that store UTF-16 put its raw bytes in the record and read them back with PackBytes.

// The largest number of bytes one record holds.
constexpr int CodedRecordMaxBytes = 65535;

// The shift of the byte at 1-based position k is RecordShiftOffset + k * RecordShiftStep (mod 256).
// Both are part of every file's format: changing them makes earlier files unreadable.
constexpr int RecordShiftOffset = 0x5B;
constexpr int RecordShiftStep = 0x25;

// The shift forward and backward over raw bytes.
QByteArray EncodeRecordText(const QByteArray &bytes);
QByteArray DecodeRecordText(const QByteArray &bytes);

// Writes one record at the file's position. A null value writes the empty text; any other value
// is written as its text in UTF-8. A text over the limit is cut at a character boundary.
// Returns false when the device did not take every byte.
bool WriteCodedRecord(QIODevice &file, const QVariant &value);
// Writes the bytes as they are (cut to the limit), for formats that carry raw bytes.
bool WriteCodedRecordBytes(QIODevice &file, const QByteArray &bytes);

// Reads one record at the file's position. A record that cannot be read whole (the end of the
// file included) gives the empty text; reading never fails.
QString ReadCodedRecord(QIODevice &file);
QByteArray ReadCodedRecordBytes(QIODevice &file);

// The bytes read as UTF-16 little-endian text; a last byte without a partner is dropped.
// mode is not used (callers pass 128).
QString PackBytes(const QByteArray &bytes, int mode = 128);
