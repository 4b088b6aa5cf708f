#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The link with the dictionary program. Each program listens on a local socket named after the
// title of the window it is found by; a message (LinkMessage) is one frame on a connection:
//   4 bytes  identifier, little-endian: 3 (anything else is no link message)
//   4 bytes  payload length n, little-endian: at most 35999
//   n bytes  payload, command byte first
// The receiver answers with one byte once it has handled the message, so a send returns when the
// other side is done. Command 0 (to the dictionary) carries a word as UTF-16LE; command 4 (from
// it) carries the lengths of two texts in bytes, high byte first, then both texts as UTF-16LE.

constexpr quint32 LinkIdentifier = 3;
constexpr quint32 LinkMaxPayload = 35999;
constexpr int LinkCommandLookUp = 0;
constexpr int LinkCommandAddCard = 4;
// How long a send waits for the other side to handle the message.
constexpr int LinkReplyTimeoutMs = 10000;

// The dictionary program's window, and the two by which it reaches this program.
inline const QString DictionaryTitle = QStringLiteral("Morvik Dictionary 1");
inline const QString LinkWindowTitle = QStringLiteral("Morvik Quendal 2");

// Sends the text to the dictionary program to look up; with none running, puts it on the
// clipboard instead.
void SendToDictionary(const QString &text);

// Sends one message (command byte, then bytes) to the program listening under title; tells the
// user when there is none.
void SendCopyData(const QByteArray &bytes, int command, const QString &title);

// True when a program listens under title.
bool FindLinkWindow(const QString &title);

// Makes the window receive link messages under its title; false when the name cannot be taken
// (another live program holds it).
bool HookWindow(QWidget *window);
void UnhookWindow(QWidget *window);

// Handles one received message: identifier and declared length as they came, and the payload
// (empty when the declared length was refused unread).
void ReceiveCopyData(quint32 identifier, quint32 length, const QByteArray &payload);
