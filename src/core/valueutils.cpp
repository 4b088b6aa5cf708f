#include "valueutils.h"

#include <QStringList>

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

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        // Each part is read by its leading digits, so "3rc" is 3 and a blank part is 0.
        const auto part = [](const QStringList &parts, qsizetype i) {
            qulonglong n = 0;
            if (i < parts.size()) {
                for (const QChar c : parts.at(i).trimmed()) {
                    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                        break;
                    n = qMin<qulonglong>(n * 10 + (c.unicode() - '0'), 1'000'000'000'000ULL);
                }
            }
            return n;
        };
        const qulonglong x = part(pa, i), y = part(pb, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
