#include "recordwriter.h"

#include "core/codedrecord.h"

#include <QIODevice>

namespace {
constexpr qsizetype FlushSize = 1 << 16;
}

RecordWriter::RecordWriter(QIODevice &device) : m_device(device)
{
    m_buffer.reserve(FlushSize + CodedRecordMaxBytes + 2);
}

RecordWriter::~RecordWriter()
{
    flush();
}

bool RecordWriter::flush()
{
    if (!m_buffer.isEmpty()) {
        m_ok = m_device.write(m_buffer) == m_buffer.size() && m_ok;
        m_buffer.resize(0); // keeps the capacity
    }
    return m_ok;
}

// The same record as WriteCodedRecordBytes writes, shifted straight into the buffer.
void RecordWriter::record(const char *bytes, qsizetype size)
{
    if (size > CodedRecordMaxBytes) {
        size = CodedRecordMaxBytes;
        while (size > 0 && (quint8(bytes[size]) & 0xC0) == 0x80)
            --size; // never split a UTF-8 character
    }
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + 2 + size);
    char *out = m_buffer.data() + at;
    out[0] = char(size & 0xff);
    out[1] = char(size >> 8);
    quint8 shift = quint8(RecordShiftOffset);
    for (qsizetype i = 0; i < size; ++i) {
        shift = quint8(shift + RecordShiftStep);
        out[2 + i] = char(quint8(bytes[i]) + shift);
    }
    if (m_buffer.size() >= FlushSize)
        flush();
}

void RecordWriter::text(const QString &value)
{
    if (value.isEmpty()) {
        record(nullptr, 0);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    record(utf8.constData(), utf8.size());
}

void RecordWriter::whole(qint64 value)
{
    char digits[24];
    qsizetype n = 0;
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    do {
        digits[sizeof digits - 1 - n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        digits[sizeof digits - 1 - n++] = '-';
    record(digits + sizeof digits - n, n);
}

void RecordWriter::real(double value)
{
    const QByteArray t = QByteArray::number(value, 'g', 15);
    record(t.constData(), t.size());
}

void RecordWriter::textColumn(const QVariant &value)
{
    text(value.isNull() ? QString() : value.toString());
}

void RecordWriter::wholeColumn(const QVariant &value)
{
    if (value.isNull())
        text(QString());
    else
        whole(value.toLongLong());
}

void RecordWriter::realColumn(const QVariant &value)
{
    if (value.isNull())
        text(QString());
    else
        real(value.toDouble());
}

void RecordWriter::column(const QVariant &value, char form)
{
    switch (form) {
    case 'W':
        wholeColumn(value);
        break;
    case 'R':
        realColumn(value);
        break;
    default:
        textColumn(value);
        break;
    }
}
