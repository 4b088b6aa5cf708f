#pragma once

#include <QByteArrayView>
#include <QString>

// The 8-bit code pages that RTF text may use (\ansicpg, \fcharset, \cpg). Single-byte pages are
// decoded from tables of our own; the East Asian double-byte pages go through the C library.
class RtfCodePage
{
public:
    // The code page an RTF font charset stands for; 0 when it names none (ANSI, default, symbol).
    static int fromCharset(int charset);
    // Whether we can decode the page.
    static bool isSupported(int codePage);
    // Whether the page has characters of two bytes (932, 936, 949, 950).
    static bool isDoubleByte(int codePage);
    // Whether byte starts a two-byte character in the double-byte page codePage.
    static bool isLeadByte(int codePage, uchar byte);
    // The character of one byte; pages we do not carry decode as 1252.
    static char16_t decodeByte(int codePage, uchar byte);
    // The character of a lead and a trail byte of a double-byte page; '?' when undecodable.
    static char32_t decodePair(int codePage, uchar lead, uchar trail);
};
