#include "recordreader.h"

#include "setfileerror.h"

#include "core/codedrecord.h"
#include "core/serialdate.h"

#include <QFile>
#include <QLocale>

#include <cmath>
#include <limits>

RecordReader::RecordReader(const QByteArray &bytes, qsizetype position) : m_bytes(bytes), m_pos(position) {}

bool RecordReader::readFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

void RecordReader::fail(const QString &what) const
{
    throw SetFileError(SetFileError::Damaged, what + QStringLiteral(" at byte ") + QString::number(m_pos));
}

void RecordReader::next()
{
    if (remaining() < 2)
        fail(QStringLiteral("The file ends before a record"));
    const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + m_pos);
    const qsizetype n = p[0] | (p[1] << 8);
    if (remaining() < 2 + n)
        fail(QStringLiteral("The file ends inside a record"));
    m_field.resize(n);
    char *out = m_field.data();
    quint8 shift = quint8(RecordShiftOffset);
    for (qsizetype i = 0; i < n; ++i) {
        shift = quint8(shift + RecordShiftStep);
        out[i] = char(quint8(p[2 + i] - shift));
    }
    m_pos += 2 + n;
}

QByteArray RecordReader::bytes()
{
    next();
    return QByteArray(m_field.constData(), m_field.size());
}

QString RecordReader::text()
{
    next();
    return m_field.isEmpty() ? QStringLiteral("") : QString::fromUtf8(m_field);
}

qint64 RecordReader::whole()
{
    next();
    return wholeField();
}

qint64 RecordReader::wholeField() const
{
    const QByteArray &b = m_field;
    if (b.isEmpty())
        return 0;
    // Plain decimal digits, the form the export writes, are read here without a text.
    qsizetype i = b.at(0) == '-' ? 1 : 0;
    if (i < b.size() && b.size() - i <= 18) {
        qint64 n = 0;
        for (; i < b.size() && b.at(i) >= '0' && b.at(i) <= '9'; ++i)
            n = n * 10 + (b.at(i) - '0');
        if (i == b.size() && !(b.at(0) == '-' && b.size() == 1))
            return b.at(0) == '-' ? -n : n;
    }
    bool ok = false;
    const qint64 n = b.toLongLong(&ok);
    if (ok)
        return n;
    const double d = b.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<qint64>::max() / 2))
        fail(QStringLiteral("A whole number was expected, not \"%1\"").arg(QString::fromUtf8(b.left(40))));
    return qint64(std::nearbyint(d));
}

int RecordReader::whole32()
{
    next();
    return whole32Field();
}

int RecordReader::whole32Field() const
{
    const qint64 n = wholeField();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(QStringLiteral("The number %1 is out of range").arg(n));
    return int(n);
}

std::optional<int> RecordReader::optionalWhole32()
{
    next();
    if (m_field.isEmpty())
        return std::nullopt;
    return whole32Field();
}

std::optional<int> RecordReader::truncated32()
{
    const std::optional<double> d = real();
    if (!d)
        return std::nullopt;
    if (!(*d > double(std::numeric_limits<int>::min()) - 1 &&
          *d < double(std::numeric_limits<int>::max()) + 1))
        fail(QStringLiteral("The number %1 is out of range").arg(*d));
    return int(*d);
}

std::optional<double> RecordReader::real()
{
    next();
    if (m_field.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = m_field.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        fail(QStringLiteral("A number was expected, not \"%1\"").arg(QString::fromUtf8(m_field.left(40))));
    return d;
}

double RecordReader::real(double emptyValue)
{
    return real().value_or(emptyValue);
}

int RecordReader::count(int fieldsPerRow)
{
    next();
    bool ok = false;
    const qint64 n = m_field.toLongLong(&ok);
    if (!ok || n < 0)
        fail(QStringLiteral("A count was expected, not \"%1\"").arg(QString::fromUtf8(m_field.left(40))));
    // Every field takes at least its two length bytes.
    if (n > remaining() || n * qMax(fieldsPerRow, 1) * 2 > remaining())
        fail(QStringLiteral("The count %1 is more than the rest of the file holds").arg(n));
    return int(n);
}

std::optional<double> RecordReader::date()
{
    next();
    if (m_field.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = m_field.toDouble(&ok);
    if (ok)
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    const QString text = QString::fromUtf8(m_field).trimmed();
    const QLocale system; // the program's locale, the system's
    for (const QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime moment = system.toDateTime(text, form);
        if (moment.isValid())
            return SerialDate::fromDateTime(moment);
        const QDate day = system.toDate(text, form);
        if (day.isValid())
            return SerialDate::fromDate(day);
    }
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return SerialDate::fromDateTime(iso);
    return std::nullopt;
}

std::optional<bool> RecordReader::yesNo()
{
    next();
    if (m_field.isEmpty())
        return std::nullopt;
    if (m_field.compare("true", Qt::CaseInsensitive) == 0)
        return true;
    if (m_field.compare("false", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double d = m_field.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("Yes or no was expected, not \"%1\"").arg(QString::fromUtf8(m_field.left(40))));
    return d != 0;
}
