#include "languagefile.h"

#include "codedrecord.h"

#include "platform/files/pathutils.h"
#include "platform/files/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString unescape(const QString &text, bool *ok)
{
    QString out;
    out.reserve(text.size());
    *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            out.append(c);
            continue;
        }
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (next == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            out.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        else
            *ok = false;
        ++i;
    }
    return out;
}

// The UTF-16LE bytes of text, cut to whole code units within one record; a surrogate pair is
// never split.
QByteArray utf16Bytes(const QString &text)
{
    qsizetype units = qMin<qsizetype>(text.size(), CodedRecordMaxBytes / 2);
    if (units < text.size() && units > 0 && text.at(units - 1).isHighSurrogate())
        --units;
    QByteArray bytes(units * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const ushort u = text.at(i).unicode();
        bytes[2 * i] = char(u & 0xff);
        bytes[2 * i + 1] = char(u >> 8);
    }
    return bytes;
}
} // namespace

QList<LanguageFile::Row> LanguageFile::parseSource(const QString &source, QStringList *errors)
{
    QList<Row> rows;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        auto fail = [&](const QString &why) {
            if (errors)
                errors->append(QStringLiteral("line %1: %2").arg(n + 1).arg(why));
        };
        if (fields.size() != 3) {
            fail(QStringLiteral("expected window, key and text separated by two tabs"));
            continue;
        }
        if (fields.at(0).isEmpty() || fields.at(1).isEmpty()) {
            fail(QStringLiteral("empty window name or key"));
            continue;
        }
        bool ok = true;
        const QString text = unescape(fields.at(2), &ok);
        if (!ok) {
            fail(QStringLiteral("unknown escape in the text"));
            continue;
        }
        rows.append({fields.at(0), fields.at(1), text});
    }
    return rows;
}

QList<LanguageFile::Row> LanguageFile::readSource(const QString &path, QStringList *errors)
{
    bool ok = false;
    const QByteArray bytes = ReadBoundedFile(path, MaxSize, &ok);
    if (!ok) {
        if (errors)
            errors->append(QStringLiteral("cannot open %1").arg(path));
        return {};
    }
    return parseSource(QString::fromUtf8(bytes), errors);
}

bool LanguageFile::write(QIODevice &file, const QList<Row> &rows)
{
    bool ok = true;
    for (const Row &row : rows) {
        ok = WriteCodedRecordBytes(file, utf16Bytes(row.window)) && ok;
        ok = WriteCodedRecordBytes(file, utf16Bytes(row.key)) && ok;
        ok = WriteCodedRecordBytes(file, utf16Bytes(row.text)) && ok;
    }
    return ok;
}

bool LanguageFile::write(const QString &path, const QList<Row> &rows)
{
    if (!WholeFile::makeFolder(QFileInfo(path).absolutePath()))
        return false;
    WholeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!write(file, rows)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QList<LanguageFile::Row> LanguageFile::read(QIODevice &file)
{
    QList<Row> rows;
    while (!file.atEnd()) {
        Row row;
        row.window = PackBytes(ReadCodedRecordBytes(file));
        row.key = PackBytes(ReadCodedRecordBytes(file));
        row.text = PackBytes(ReadCodedRecordBytes(file));
        rows.append(row);
    }
    return rows;
}

QList<LanguageFile::Row> LanguageFile::read(const QString &path)
{
    QFile file(path);
    if (!OpenBoundedFile(file, MaxSize) || file.size() <= MinimumSize)
        return {};
    return read(file);
}
