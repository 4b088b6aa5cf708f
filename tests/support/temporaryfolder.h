#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// The system's temporary folder (TMPDIR) is another one while this lives; the one before comes
// back after, unset when it was.
class TemporaryFolderAt
{
public:
    explicit TemporaryFolderAt(const QString &folder) : m_was(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderAt()
    {
        if (m_was.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_was);
    }
    TemporaryFolderAt(const TemporaryFolderAt &) = delete;
    TemporaryFolderAt &operator=(const TemporaryFolderAt &) = delete;

private:
    QByteArray m_was;
};
