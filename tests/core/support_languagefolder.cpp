#include "support_languagefolder.h"

#include "core/appstate.h"

#include <QDir>
#include <QFile>

LanguageFolder::LanguageFolder()
{
    appState().reset();
    appState().DataFolder = path();
    QDir().mkpath(path() + QStringLiteral("settings/languages"));
}

LanguageFolder::~LanguageFolder()
{
    appState().reset();
}

QString LanguageFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString LanguageFolder::filePath(const QString &code) const
{
    return path() + QStringLiteral("settings/languages/") + code + QStringLiteral(".dat");
}

void LanguageFolder::install(const QString &code, const QList<LanguageFile::Row> &rows)
{
    LanguageFile::write(filePath(code), rows);
    appState().setLanguageMember(code);
}

void LanguageFolder::installBytes(const QString &code, const QByteArray &bytes)
{
    QFile file(filePath(code));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    appState().setLanguageMember(code);
}
