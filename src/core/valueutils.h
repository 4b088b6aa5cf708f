#pragma once

#include <QByteArray>
#include <QVariant>

// b when a > b, else a (numbers compared as numbers, texts as texts).
QVariant SmallerOf(const QVariant &a, const QVariant &b);
// b when a < b, else a.
QVariant LargerOf(const QVariant &a, const QVariant &b);
// Program versions compared part by part as numbers ("2.10.0" is newer than "2.9.1"; a missing
// part counts as 0): negative, 0 or positive as a is older, the same or newer than b.
int CompareVersions(const QString &a, const QString &b);
bool CompareBytes(const QByteArray &a, const QByteArray &b);
// second becomes first followed by the old second.
void ConcatBytes(const QByteArray &first, QByteArray &second);
