#include "srtfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

bool SrtFile::OpenSRT(const QString &filename, QString &text)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = decode(file.readAll());
    return true;
}

QString SrtFile::decode(const QByteArray &bytes)
{
    const auto starts = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char b : mark)
            if (static_cast<unsigned char>(bytes[i++]) != b)
                return false;
        return true;
    };
    if (starts({0xFF, 0xFE}))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (starts({0xFE, 0xFF}))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (starts({0xEF, 0xBB, 0xBF}))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

namespace {

bool isTimeLine(const QString &line)
{
    return line.contains(QLatin1String("-->"));
}

bool isNumberLine(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

QList<SrtChunk> SrtFile::GetChunk(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);

    QList<SrtChunk> chunks;
    qsizetype i = 0;
    bool numbered = false; // the cue at hand came after a number line
    while (i < lines.size() && chunks.size() < MaxChunks) {
        const QString &timeLine = lines.at(i++);
        const qsizetype arrow = timeLine.indexOf(QLatin1String("-->"));
        if (arrow < 0) {
            numbered = isNumberLine(timeLine);
            continue;
        }
        QStringList textLines;
        while (i < lines.size() && !lines.at(i).trimmed().isEmpty() && !isTimeLine(lines.at(i)))
            textLines << lines.at(i++);
        // Without blank lines between cues the next cue's number stands right before its time;
        // in a file whose cues carry no numbers a line of digits is text ("1984").
        const bool nextNumbered = numbered && i < lines.size() && isTimeLine(lines.at(i)) &&
                                  !textLines.isEmpty() && isNumberLine(textLines.last());
        if (nextNumbered)
            textLines.removeLast();
        numbered = nextNumbered;

        SrtChunk chunk;
        if (textLines.isEmpty() || !readTime(timeLine.left(arrow), &chunk.StartTime) ||
            !readTime(timeLine.mid(arrow + 3), &chunk.EndTime))
            continue;
        chunk.EndTime += 1;
        if (textLines.size() >= 3) {
            textLines[1] += QLatin1Char(' ') + textLines.at(2);
            textLines.removeAt(2);
        }
        chunk.Text = textLines.join(QLatin1String("\r\n"));
        chunks << chunk;
    }
    return chunks;
}

float SrtFile::GetTime(const QString &txt)
{
    float seconds = 0;
    return readTime(txt, &seconds) ? seconds : 0;
}

bool SrtFile::readTime(const QString &txt, float *seconds)
{
    static const QRegularExpression time(
        QStringLiteral("^\\s*(\\d{1,3}):(\\d{1,2})(?::(\\d{1,2}))?(?:[,.](\\d+))?\\s*$"));
    // A time line may carry position marks after the end time ("X1:40 X2:600 ...").
    QString t = txt.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank > 0)
        t.truncate(blank);
    const QRegularExpressionMatch m = time.match(t);
    if (!m.hasMatch())
        return false;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (min > 59 || s > 59)
        return false;
    // Hundredths: the fraction's first two digits as a decimal fraction (",5" is half a second).
    const QString fraction = (m.captured(4) + QStringLiteral("00")).left(2);
    *seconds = float(h * 3600 + min * 60 + s) + float(fraction.toInt()) / 100.0f;
    return true;
}
