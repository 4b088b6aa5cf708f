#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// Helpers of the print tests: cards with plain-coloured pictures, so that a page's pixels tell
// which card lies where, and PDF pages as images.

// A rich text of one paragraph in Arial at the size and colour (RGB) given.
QString rtfText(const QString &text, int points = 12, QColor colour = Qt::black);

// Writes a picture of one colour, or of two (top half, bottom half), into the set's image folder
// and returns its file name.
QString writePicture(int setId, const QString &name, QColor top, QColor bottom = QColor(),
                     QSize size = {200, 150});

struct CardSpec
{
    QString qnRtf;
    QString ansRtf;
    QString qnPicture; // file names in the set's image folder, "" for none
    QString ansPicture;
    int qnType = 1;
    int ansType = 1;
    int percentA = 0;
    int percentB = 0;
};
// Stores a card of the current user and set; returns its id.
int addCard(const CardSpec &spec);

// A card of the current set whose sides are pictures only, of the colours sideAColour(k) and
// sideBColour(k), so that every card's faces can be told apart on a page.
int addColouredCard(int k);
QColor sideAColour(int k);
QColor sideBColour(int k);
// The card k whose side colour is nearest to the pixel, or 0 when it is none of them.
int cardOfColour(QColor pixel, bool sideA, int cards);

// The pages of a PDF file rasterised at the resolution; empty when pdftoppm is missing or fails.
QList<QImage> rasterisePdf(const QString &path, int dotsPerInch);
bool havePdfRasteriser();
