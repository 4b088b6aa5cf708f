#include "textencoders.h"

QByteArray EncodeUtf8(const QString &text)
{
    return text.toUtf8();
}

QString DecodeUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QString UrlEncode(const QString &text)
{
    static const char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = EncodeUtf8(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = quint8(c);
        out.append(QLatin1Char('%'));
        out.append(QLatin1Char(digits[b >> 4]));
        out.append(QLatin1Char(digits[b & 0x0f]));
    }
    return out;
}
