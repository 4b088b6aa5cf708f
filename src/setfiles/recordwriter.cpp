#include "recordwriter.h"

#include "core/codedrecord.h"

#include <QIODevice>

RecordWriter::RecordWriter(QIODevice &device) : m_device(device) {}

void RecordWriter::text(const QString &value)
{
    if (value.isEmpty())
        m_ok = WriteCodedRecordBytes(m_device, QByteArray()) && m_ok;
    else
        m_ok = WriteCodedRecord(m_device, value) && m_ok;
}

void RecordWriter::whole(qint64 value)
{
    m_ok = WriteCodedRecordBytes(m_device, QByteArray::number(value)) && m_ok;
}

QString RecordWriter::realText(double value)
{
    return QString::number(value, 'g', 15);
}

void RecordWriter::real(double value)
{
    m_ok = WriteCodedRecordBytes(m_device, realText(value).toLatin1()) && m_ok;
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
