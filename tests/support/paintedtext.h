#pragma once

#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <utility>

class QLabel;
class QPainter;
class QWidget;

// A stretch of text as a widget paints it: its characters, of one direction and one font, and the
// place it takes on its line, in the widget's coordinates.
struct PaintedRun
{
    QString text;
    double left = 0;
    double width = 0;
    double baseline = 0;
};

// The runs of text the widget paints, taken from its painting rather than from its pixels: the
// order and places of words hold whichever fonts draw them, where a picture of them would move
// with the fonts installed.
QList<PaintedRun> paintedRuns(QWidget &widget);
// The runs that paint draws on a device of that size and 96 dpi.
QList<PaintedRun> paintedRuns(QSize size, const std::function<void(QPainter &)> &paint);

// The first painted run that holds needle; null when no run does.
const PaintedRun *runHolding(const QList<PaintedRun> &runs, const QString &needle);

// The lines of a word-wrapped label's layout that the first and the last character of needle fall
// on, the label's own font, width and direction deciding where its lines break; {-1, -1} where the
// label's text does not hold needle whole.
std::pair<int, int> linesHolding(const QLabel &label, const QString &needle);

// A picture as a painting draws it: the screen picture or image drawn (two paintings that draw
// the same one give the same key; one made anew for a painting has a key of its own), its
// pixels, and the place it fills on the device.
struct PaintedPicture
{
    qint64 key = 0;
    QSize pixels;
    QRectF place;
};

// The pictures the widget paints.
QList<PaintedPicture> paintedPictures(QWidget &widget);
// The pictures that paint draws on a device of that size and 96 dpi.
QList<PaintedPicture> paintedPictures(QSize size, const std::function<void(QPainter &)> &paint);
