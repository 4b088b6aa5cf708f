#include "speechvoices.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

QStringList SpeechVoices::standardDataFolders()
{
    QStringList folders;
    const QString env = qEnvironmentVariable("ESPEAK_DATA_PATH");
    if (!env.isEmpty())
        folders << env + QStringLiteral("/espeak-ng-data") << env;
    const QDir lib(QStringLiteral("/usr/lib"));
    const QStringList arches =
        lib.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &arch : arches)
        folders << lib.filePath(arch + QStringLiteral("/espeak-ng-data"));
    folders << QStringLiteral("/usr/lib/espeak-ng-data") << QStringLiteral("/usr/share/espeak-ng-data")
            << QStringLiteral("/usr/local/share/espeak-ng-data");
    return folders;
}

SpeechVoices::Voice SpeechVoices::readVoiceFile(const QString &path)
{
    Voice v;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text) || f.size() > 1 << 20)
        return v;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2)
            continue;
        if (words.at(0) == QLatin1String("name") && v.name.isEmpty())
            v.name = line.mid(4).trimmed();
        else if (words.at(0) == QLatin1String("language") && v.id.isEmpty())
            v.id = words.at(1);
    }
    if (v.name.isEmpty())
        v.name = v.id;
    return v;
}

QList<SpeechVoices::Voice> SpeechVoices::list(const QStringList &dataFolders)
{
    const QStringList folders = dataFolders.isEmpty() ? standardDataFolders() : dataFolders;
    for (const QString &folder : folders) {
        const QString langFolder = folder + QStringLiteral("/lang");
        if (!QFileInfo(langFolder).isDir())
            continue;
        QList<Voice> voices;
        QSet<QString> seen;
        QDirIterator it(langFolder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const Voice v = readVoiceFile(it.next());
            if (v.id.isEmpty() || seen.contains(v.id))
                continue;
            seen.insert(v.id);
            voices << v;
        }
        std::sort(voices.begin(), voices.end(), [](const Voice &a, const Voice &b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        return voices;
    }
    return {};
}
