#pragma once

#include <QList>
#include <QString>

// A zip file written through libarchive: the phone application's jar (a copy of its template
// with entries added) or an Anki package.
class JarFile
{
public:
    enum TemplateState { Usable, Missing, NotJar };
    enum WriteResult { Written, Failed, TemplateTooLarge };

    // A template's entries are copied unpacked and packed again: none may unpack to more than
    // this, nor all of them together to more than MaxTemplateBytes (a packed entry of zeros
    // would otherwise grow without end).
    static constexpr qint64 MaxTemplateEntryBytes = 16 << 20;
    static constexpr qint64 MaxTemplateBytes = 32 << 20;

    // An entry to add: its name in the jar and the file it is made of; a name ending in "/" with
    // no file is a folder.
    struct Entry
    {
        QString name;
        QString file;
    };

    // Usable when the file is a zip file whose first entry can be read.
    static TemplateState checkTemplate(const QString &path);

    // Writes path: every entry of the template as it stands, in its order (an entry of the same
    // name as an added one left out), then the added entries in their order; with no template
    // path, the added entries alone. The jar is made
    // under another name beside path and takes its place only when whole; on any failure, or a
    // template past the bounds, nothing is changed.
    static WriteResult write(const QString &templatePath, const QList<Entry> &entries, const QString &path);
};
