#include "recordreader.h"

#include "setfileerror.h"

#include "core/codedrecord.h"

#include <cmath>
#include <limits>

RecordReader::RecordReader(const QByteArray &bytes, qsizetype position) : m_bytes(bytes), m_pos(position) {}

void RecordReader::fail(const QString &what) const
{
    throw SetFileError(SetFileError::Damaged, what + QStringLiteral(" at byte ") + QString::number(m_pos));
}

QByteArray RecordReader::bytes()
{
    if (remaining() < 2)
        fail(QStringLiteral("The file ends before a record"));
    const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + m_pos);
    const qsizetype n = p[0] | (p[1] << 8);
    if (remaining() < 2 + n)
        fail(QStringLiteral("The file ends inside a record"));
    const QByteArray body = DecodeRecordText(QByteArray::fromRawData(m_bytes.constData() + m_pos + 2, n));
    m_pos += 2 + n;
    return body;
}

QString RecordReader::text()
{
    const QByteArray b = bytes();
    return b.isEmpty() ? QStringLiteral("") : QString::fromUtf8(b);
}

qint64 RecordReader::whole()
{
    // Numbers are read from the bytes: no text is made for the most frequent fields.
    const QByteArray b = bytes();
    if (b.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = b.toLongLong(&ok);
    if (ok)
        return n;
    const double d = b.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<qint64>::max() / 2))
        fail(QStringLiteral("A whole number was expected, not \"%1\"").arg(QString::fromUtf8(b.left(40))));
    return qint64(std::nearbyint(d));
}

std::optional<double> RecordReader::real()
{
    const QString t = text();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        fail(QStringLiteral("A number was expected, not \"%1\"").arg(t.left(40)));
    return d;
}

double RecordReader::real(double emptyValue)
{
    return real().value_or(emptyValue);
}

int RecordReader::count(int fieldsPerRow)
{
    const QString t = text();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n < 0)
        fail(QStringLiteral("A count was expected, not \"%1\"").arg(t.left(40)));
    // Every field takes at least its two length bytes.
    if (n > remaining() || n * qMax(fieldsPerRow, 1) * 2 > remaining())
        fail(QStringLiteral("The count %1 is more than the rest of the file holds").arg(n));
    return int(n);
}
