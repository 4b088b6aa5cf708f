#include "anycasefolder.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool isSingleName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c.unicode() == 0)
            return false;
    }
    return true;
}

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

AnyCaseFolder::AnyCaseFolder(const QString &path)
{
    if (path.isEmpty())
        return; // not the working folder
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (QFileInfo(p).isDir()) {
        m_path = withSlash(p);
        return;
    }
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    const AnyCaseFolder parent(slash < 0    ? QStringLiteral(".")
                               : slash == 0 ? QStringLiteral("/")
                                            : p.left(slash));
    const AnyCaseFolder found = parent.folder(p.mid(slash + 1));
    m_path = found.m_path;
}

void AnyCaseFolder::list() const
{
    if (m_listed)
        return;
    m_listed = true;
    const QDir dir(m_path);
    const auto index = [&](QDir::Filters kind, QHash<QString, QString> &into, QSet<QString> *all) {
        const QStringList names = dir.entryList(kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            if (all)
                all->insert(name);
            const QString key = name.toCaseFolded();
            auto it = into.find(key);
            if (it == into.end())
                into.insert(key, name);
            else if (name < *it)
                *it = name;
        }
    };
    index(QDir::Files, m_files, &m_fileNames);
    index(QDir::Dirs, m_folders, nullptr);
}

QString AnyCaseFolder::entry(const QString &name, bool folder) const
{
    if (m_path.isEmpty() || !isSingleName(name))
        return QString();
    const QFileInfo asWritten(m_path + name);
    if (folder ? asWritten.isDir() : asWritten.isFile())
        return m_path + name;
    list();
    const QString found = (folder ? m_folders : m_files).value(name.toCaseFolded());
    return found.isEmpty() ? QString() : m_path + found;
}

QString AnyCaseFolder::file(const QString &name) const
{
    return entry(name, false);
}

QString AnyCaseFolder::listedFile(const QString &name) const
{
    if (m_path.isEmpty() || !isSingleName(name))
        return QString();
    list();
    return m_fileNames.contains(name) ? name : m_files.value(name.toCaseFolded());
}

AnyCaseFolder AnyCaseFolder::folder(const QString &name) const
{
    AnyCaseFolder sub;
    const QString found = entry(name, true);
    if (!found.isEmpty())
        sub.m_path = withSlash(found);
    return sub;
}

QStringList AnyCaseFolder::spellings(const QString &name) const
{
    QStringList found;
    if (!isSingleName(name))
        return found;
    const QString key = name.toCaseFolded();
    for (const QString &n : fileNames()) {
        if (n.toCaseFolded() == key)
            found << m_path + n;
    }
    return found;
}

QStringList AnyCaseFolder::fileNames() const
{
    if (m_path.isEmpty())
        return {};
    return QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString FindFileAnyCase(const QString &folder, const QString &name)
{
    return AnyCaseFolder(folder).file(name);
}
