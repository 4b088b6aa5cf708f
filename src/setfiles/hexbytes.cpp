#include "hexbytes.h"

namespace {
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

QString BytesToHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

void HexToBytes(const QString &text, QByteArray &bytes)
{
    const qsizetype n = text.size() / 2;
    bytes.resize(n);
    for (qsizetype k = 0; k < n; ++k) {
        const int high = hexValue(text.at(2 * k));
        const int low = hexValue(text.at(2 * k + 1));
        bytes[k] = char(high < 0 || low < 0 ? 0 : high * 16 + low);
    }
}

void StringToAnsiBytes(const QString &text, QByteArray &bytes)
{
    bytes.resize(text.size());
    for (qsizetype k = 0; k < text.size(); ++k)
        bytes[k] = char(text.at(k).unicode() & 0xff);
}
