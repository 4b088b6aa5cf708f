#include "labellines.h"

#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

QString GroupLabel(int n, int g)
{
    if (g == 1)
        return QLatin1Char('#') + QString::number(n);
    const qint64 unit = qint64(std::floor(double(n - 1) / g)) + 1;
    const int number = (n - 1) % g + 1; // the remainder takes the dividend's sign
    return QStringLiteral("Unit ") + QString::number(unit) + QStringLiteral(" #") + QString::number(number);
}

QString DetailLine(bool wanted, const QString &setName, const QString &userName)
{
    if (!wanted)
        return QString();
    const QString set = setName.size() > 10 ? setName.left(7) + QStringLiteral("...") : setName;
    const QString user = userName.size() > 8 ? userName.left(6) + QStringLiteral("...") : userName;
    return QStringLiteral("Morvik Quendal - ") + set + QLatin1Char('_') + user;
}

void AddLabelLines(QTextDocument &doc, int n, int g, int e)
{
    if (e <= 0 && g <= 0)
        return;
    QStringList lines;
    if (g != 0)
        lines << GroupLabel(n, g);
    for (int i = 0; i < e; ++i)
        lines << QString();
    if (lines.isEmpty())
        return;

    QTextCharFormat font;
    font.setFontFamilies({QStringLiteral("Times New Roman")});
    font.setFontPointSize(8.25);
    font.setFontWeight(QFont::Normal);
    font.setFontItalic(false);
    font.setFontUnderline(false);
    font.setForeground(QColor(Qt::black));
    QTextBlockFormat paragraph;
    paragraph.setLayoutDirection(Qt::LeftToRight);
    paragraph.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);

    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::Start);
    // The text's first paragraph moves on whole with its own format; the empty one left in front
    // becomes the first prefix line.
    cursor.insertBlock();
    cursor.movePosition(QTextCursor::Start);
    cursor.setBlockFormat(paragraph);
    cursor.setBlockCharFormat(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(paragraph, font);
        if (!lines.at(i).isEmpty())
            cursor.insertText(lines.at(i), font);
    }
    cursor.endEditBlock();
}
