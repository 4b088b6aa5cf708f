#include "valueutils.h"

namespace {
int compare(const QVariant &a, const QVariant &b)
{
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    const bool numbers = okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numbers)
        return da < db ? -1 : (da > db ? 1 : 0);
    return QString::compare(a.toString(), b.toString());
}
} // namespace

QVariant SmallerOf(const QVariant &a, const QVariant &b) { return compare(a, b) > 0 ? b : a; }

QVariant LargerOf(const QVariant &a, const QVariant &b) { return compare(a, b) < 0 ? b : a; }

bool CompareBytes(const QByteArray &a, const QByteArray &b) { return a == b; }

void ConcatBytes(const QByteArray &first, QByteArray &second) { second.prepend(first); }
