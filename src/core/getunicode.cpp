#include "getunicode.h"

#include "platform/clipboard/pasteddata.h"
#include "platform/clipboard/pastelimits.h"

#include <QClipboard>
#include <QGuiApplication>

QString GetClipboardUnicode(QWidget *window)
{
    Q_UNUSED(window);
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? PastedData::text(clipboard->mimeData(), PasteLimits::MaxTextBytes).text : QString();
}

void SubBytes(QByteArray &array, int start, int length)
{
    array = array.mid(start, length);
}

void ReplaceBytes(QByteArray &array, const QByteArray &find, const QByteArray &replacement)
{
    if (find.isEmpty() || array.size() < find.size())
        return;
    QByteArray out;
    out.reserve(array.size());
    qsizetype i = 0;
    const qsizetype lastStart = array.size() - find.size();
    while (i <= lastStart) {
        if (array.at(i) == find.at(0) && QByteArrayView(array).sliced(i, find.size()) == find) {
            out.append(replacement);
            i += find.size();
        } else {
            out.append(array.at(i));
            ++i;
        }
    }
    out.append(QByteArrayView(array).sliced(i));
    array = out;
}

void JoinBytes(const QByteArray &a, const QByteArray &b, QByteArray &out)
{
    out = a + b;
}

void AppendBytes(QByteArray &a, const QByteArray &b)
{
    a.append(b);
}

QString UnicodeToRtf(const QByteArray &bytes)
{
    QString out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const uint unit = quint8(bytes.at(i)) | (uint(quint8(bytes.at(i + 1))) << 8);
        out += QStringLiteral("\\u") + QString::number(unit) + QLatin1Char('?');
    }
    return out;
}
