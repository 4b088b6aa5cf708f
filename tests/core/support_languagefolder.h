#pragma once

#include "core/languagefile.h"

#include <QTemporaryDir>

// A temporary data folder that holds language files; the program's state points at it while it
// lives.
class LanguageFolder
{
public:
    LanguageFolder();
    ~LanguageFolder();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const; // ends with "/"
    QString filePath(const QString &code) const;

    // Writes settings/languages/<code>.dat and makes code the interface language.
    void install(const QString &code, const QList<LanguageFile::Row> &rows);
    // Writes the raw bytes as the language file of code and makes code the interface language.
    void installBytes(const QString &code, const QByteArray &bytes);

private:
    QTemporaryDir m_dir;
};
