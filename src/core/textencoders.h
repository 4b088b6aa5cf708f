#pragma once

#include <QByteArray>
#include <QString>

// UTF-8 and URL encoding for web services and other programs.

// The UTF-8 bytes of text. A surrogate pair becomes one four-byte form, as every UTF-8 reader
// expects; a lone surrogate becomes U+FFFD.
QByteArray EncodeUtf8(const QString &text);

// The text of UTF-8 bytes. Never fails: a malformed or cut-off sequence becomes U+FFFD and the
// forms around it decode as usual.
QString DecodeUtf8(const QByteArray &bytes);

// Every UTF-8 byte of text as "%" and two upper-case hex digits, letters and blanks included.
QString UrlEncode(const QString &text);
