#include "codedrecord.h"

#include <QIODevice>

namespace {
inline quint8 shiftAt(qsizetype k) // k is 1-based
{
    return quint8((RecordShiftOffset + k * RecordShiftStep) & 0xff);
}

QString valueText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// The UTF-8 bytes of text, cut to the limit without splitting a character.
QByteArray limitedUtf8(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= CodedRecordMaxBytes)
        return bytes;
    qsizetype cut = CodedRecordMaxBytes;
    while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
        --cut; // the byte at cut continues a character that would be split
    bytes.truncate(cut);
    return bytes;
}
} // namespace

QByteArray EncodeRecordText(const QByteArray &bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char(quint8(quint8(bytes.at(i)) + shiftAt(i + 1)));
    return out;
}

QByteArray DecodeRecordText(const QByteArray &bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char(quint8(quint8(bytes.at(i)) - shiftAt(i + 1)));
    return out;
}

bool WriteCodedRecordBytes(QIODevice &file, const QByteArray &bytes)
{
    const QByteArray body = bytes.left(CodedRecordMaxBytes);
    const auto n = quint16(body.size());
    QByteArray record;
    record.reserve(body.size() + 2);
    record.append(char(n & 0xff));
    record.append(char(n >> 8));
    record.append(EncodeRecordText(body));
    return file.write(record) == record.size();
}

bool WriteCodedRecord(QIODevice &file, const QVariant &value)
{
    return WriteCodedRecordBytes(file, limitedUtf8(valueText(value)));
}

QByteArray ReadCodedRecordBytes(QIODevice &file)
{
    if (!file.isReadable())
        return QByteArray();
    const QByteArray head = file.read(2);
    if (head.size() < 2)
        return QByteArray();
    const int n = quint8(head.at(0)) | (quint8(head.at(1)) << 8);
    const QByteArray body = file.read(n);
    if (body.size() < n)
        return QByteArray();
    return DecodeRecordText(body);
}

QString ReadCodedRecord(QIODevice &file)
{
    return QString::fromUtf8(ReadCodedRecordBytes(file));
}

QString PackBytes(const QByteArray &bytes, int mode)
{
    Q_UNUSED(mode);
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(ushort(quint8(bytes.at(2 * i)) | (quint8(bytes.at(2 * i + 1)) << 8)));
    return text;
}
