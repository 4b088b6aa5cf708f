#include "fuzzsupport.h"

#include "core/codedrecord.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace Fuzz {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

QString emptyFolder()
{
    static QTemporaryDir dir;
    QDir folder(dir.path());
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    return dir.path();
}

QByteArray codedFile(const QByteArray &input, qsizetype rawHead)
{
    if (!input.startsWith('#'))
        return input;
    QByteArray out;
    const QByteArray plain = input.mid(1);
    const QByteArray head = plain.left(rawHead);
    out += head;
    if (plain.size() <= rawHead)
        return out;
    for (const QByteArray &field : plain.mid(rawHead).split('|')) {
        const QByteArray body = field.left(CodedRecordMaxBytes);
        out += char(body.size() & 0xff);
        out += char(body.size() >> 8);
        out += EncodeRecordText(body);
    }
    return out;
}

} // namespace Fuzz
