#pragma once

#include <QByteArray>
#include <QVariant>

// b when a > b, else a (numbers compared as numbers, texts as texts).
QVariant SmallerOf(const QVariant &a, const QVariant &b);
// b when a < b, else a.
QVariant LargerOf(const QVariant &a, const QVariant &b);
bool CompareBytes(const QByteArray &a, const QByteArray &b);
// second becomes first followed by the old second.
void ConcatBytes(const QByteArray &first, QByteArray &second);
