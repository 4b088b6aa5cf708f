#include "fuzzsupport.h"

#include "core/appstate.h"
#include "core/codedrecord.h"
#include "core/database.h"
#include "platform/widgets/prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace Fuzz {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at the exit the database's connections are gone before the application's
    // clean-up would reach them.
    static QApplication *app = new QApplication(argc, argv);
    Q_UNUSED(app);
}

QString emptyFolder()
{
    static QTemporaryDir dir;
    QDir folder(dir.path());
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    return dir.path();
}

bool writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString dataFolder()
{
    static QTemporaryDir dir;
    static const bool open = [] {
        if (!dir.isValid())
            return false;
        appState().DataFolder = dir.path() + QLatin1Char('/');
        if (Database::OpenDB() != 0)
            return false;
        // Its statements go with the connection, before the process ends.
        std::atexit([] { Database::CloseDB(true); });
        return true;
    }();
    return open ? dir.path() + QLatin1Char('/') : QString();
}

void answerQuestions(const std::function<int(const QString &text, int buttons)> &messageBox)
{
    Prompt::clear();
    Prompt::setAnswerer([messageBox](const Prompt::Question &q) -> QVariant {
        switch (q.kind) {
        case Prompt::MessageBox:
        case Prompt::SystemMessage:
            if (messageBox)
                return messageBox(q.text, q.buttons);
            return q.buttons == 4 || q.buttons == 3 ? 6 : 1;
        case Prompt::InputBox:
        case Prompt::OpenFile:
        case Prompt::SaveFile:
            return QString();
        default:
            return QVariant();
        }
    });
}

QByteArray codedFile(const QByteArray &input, qsizetype rawHead, bool utf16)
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
        QByteArray body = field;
        if (utf16) {
            const QString text = QString::fromUtf8(field);
            body = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        }
        body.truncate(CodedRecordMaxBytes);
        out += char(body.size() & 0xff);
        out += char(body.size() >> 8);
        out += EncodeRecordText(body);
    }
    return out;
}

} // namespace Fuzz
