#include "recordreader.h"

#include "importlimits.h"
#include "setfileerror.h"

#include "core/codedrecord.h"
#include "core/serialdate.h"
#include "platform/files/pathutils.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
// The window of a file read as it goes: a record is at most 65,537 bytes.
constexpr qsizetype Window = 1 << 20;
} // namespace

RecordReader::RecordReader(const QByteArray &bytes, qsizetype position)
    : m_bytes(bytes), m_pos(position), m_have(bytes.size()), m_size(bytes.size())
{}

RecordReader::RecordReader(QIODevice &device)
    // A file that grows after it passed the limit is still read no further than the limit.
    : m_size(qMin(device.size(), ImportLimits::active().maxSetFileBytes)), m_device(&device)
{
    m_bytes.resize(Window + 65536 + 2);
}

void RecordReader::openFile(QFile &file)
{
    // The reader keeps its own window, so the file needs no buffer of its own.
    if (!OpenRegularFile(file, QIODevice::Unbuffered)) {
        // A file kept from this user is not a damaged one.
        if (QFileInfo(file.fileName()).isFile() &&
            ::access(QFile::encodeName(file.fileName()).constData(), R_OK) != 0)
            throw SetFileError(SetFileError::Unreadable, file.fileName());
        throw SetFileError(SetFileError::Damaged,
                           QStringLiteral("The file cannot be opened as a plain file"));
    }
    const qint64 limit = ImportLimits::active().maxSetFileBytes;
    if (file.size() > limit)
        throw SetFileError(SetFileError::TooLarge,
                           QStringLiteral("The file has %1 bytes, more than %2").arg(file.size()).arg(limit));
}

bool RecordReader::readFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    try {
        openFile(file);
    } catch (const SetFileError &) {
        return false;
    }
    // No more than the size the file had when it was opened, which the limit bounds.
    bytes = file.read(file.size());
    return file.error() == QFileDevice::NoError;
}

void RecordReader::fill(qsizetype n)
{
    if (m_have - m_pos >= n)
        return;
    if (!m_device)
        fail(QStringLiteral("The file ends before a record"));
    // What is left of the window moves to its front, and the file fills the rest.
    const qsizetype left = m_have - m_pos;
    char *window = m_bytes.data();
    std::memmove(window, window + m_pos, size_t(left));
    m_base += m_pos;
    m_pos = 0;
    m_have = left;
    const qsizetype wanted = qMin(m_bytes.size() - m_have, m_size - m_base - m_have);
    qsizetype got = 0;
    while (got < wanted) {
        const qint64 n = m_device->read(window + m_have + got, wanted - got);
        if (n <= 0)
            break;
        got += n;
    }
    m_have += got;
    // A file that shrinks or cannot be read while it is read is no whole file.
    if (m_have < n)
        fail(QStringLiteral("The file cannot be read"));
}

QByteArray RecordReader::raw(qsizetype n)
{
    if (remaining() < n)
        fail(QStringLiteral("The file ends before its header"));
    fill(n);
    const QByteArray out(m_bytes.constData() + m_pos, n);
    m_pos += n;
    return out;
}

void RecordReader::fail(const QString &what) const
{
    throw SetFileError(SetFileError::Damaged,
                       what + QStringLiteral(" at byte ") + QString::number(position()));
}

void RecordReader::next()
{
    if (remaining() < 2)
        fail(QStringLiteral("The file ends before a record"));
    fill(2);
    const auto *length = reinterpret_cast<const uchar *>(m_bytes.constData() + m_pos);
    const qsizetype n = length[0] | (length[1] << 8);
    if (remaining() < 2 + n)
        fail(QStringLiteral("The file ends inside a record"));
    fill(2 + n);
    const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + m_pos);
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
    if (ok) {
        if (!SerialDate::isValid(d))
            failDate(d);
        return d;
    }
    const QString text = QString::fromUtf8(m_field).trimmed();
    const QLocale system; // the program's locale, the system's
    std::optional<double> serial;
    for (const QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime moment = system.toDateTime(text, form);
        if (moment.isValid()) {
            serial = SerialDate::fromDateTime(moment);
            break;
        }
        const QDate day = system.toDate(text, form);
        if (day.isValid()) {
            serial = SerialDate::fromDate(day);
            break;
        }
    }
    if (!serial) {
        const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
        if (iso.isValid())
            serial = SerialDate::fromDateTime(iso);
    }
    if (serial && !SerialDate::isValid(*serial))
        failDate(*serial);
    return serial;
}

std::optional<double> RecordReader::serialDate()
{
    const std::optional<double> d = real();
    if (d && !SerialDate::isValid(*d))
        failDate(*d);
    return d;
}

void RecordReader::failDate(double serial) const
{
    fail(QStringLiteral("The date %1 is outside the years 100 to 9999").arg(serial));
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
