#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// An interface-language file: triples of coded records (window name, key, text), each field the
// UTF-16LE bytes of its text. The readable source kept with the program has one row a line:
//   window<TAB>key<TAB>text
// Blank lines and lines starting with "#" are skipped. In the text, "\n" stands for a line break,
// "\t" for a tab and "\\" for a backslash; blanks at either end belong to the text. A "_" in the
// text starts the tooltip.
class LanguageFile
{
public:
    struct Row
    {
        QString window;
        QString key;
        QString text;
        bool operator==(const Row &other) const = default;
    };

    // A file of this size or smaller holds nothing and is not read.
    static constexpr qint64 MinimumSize = 9;
    // The shipped files are some hundred kilobytes; a file beyond this is not compared or laid.
    static constexpr qint64 MaxSize = 16 << 20;

    // Rows of a source text; each malformed line adds a message "line N: ..." to errors.
    static QList<Row> parseSource(const QString &source, QStringList *errors = nullptr);
    static QList<Row> readSource(const QString &path, QStringList *errors = nullptr);

    static bool write(QIODevice &file, const QList<Row> &rows);
    static bool write(const QString &path, const QList<Row> &rows);

    // Every triple up to the end of the file; a cut-off last triple gives empty fields.
    static QList<Row> read(QIODevice &file);
    // Nothing for a missing file, one of MinimumSize bytes or less, or one beyond MaxSize.
    static QList<Row> read(const QString &path);
};
