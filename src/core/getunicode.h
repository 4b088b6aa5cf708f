#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Byte-array helpers and the Unicode clipboard reader.

// The Unicode text on the clipboard; empty when it holds no text, or more than a card side takes
// (PasteLimits::MaxTextBytes, not read further). window is not needed here.
QString GetClipboardUnicode(QWidget *window = nullptr);

// array becomes its elements start .. start + length - 1 (clamped to what the array holds).
void SubBytes(QByteArray &array, int start, int length);

// Replaces every occurrence of find in array by replacement, scanning left to right without
// overlapping matches. An empty find leaves the array unchanged.
void ReplaceBytes(QByteArray &array, const QByteArray &find, const QByteArray &replacement);

// out becomes a followed by b.
void JoinBytes(const QByteArray &a, const QByteArray &b, QByteArray &out);

// a becomes a followed by b.
void AppendBytes(QByteArray &a, const QByteArray &b);

// Each UTF-16LE code unit of bytes as the RTF escape "\u<decimal>?"; a last odd byte is not used.
QString UnicodeToRtf(const QByteArray &bytes);
