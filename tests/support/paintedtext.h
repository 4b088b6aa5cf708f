#pragma once

#include <QList>
#include <QString>

class QWidget;

// A stretch of text as a widget paints it: its characters, of one direction and one font, and the
// place it takes on its line, in the widget's coordinates.
struct PaintedRun
{
    QString text;
    double left = 0;
    double width = 0;
};

// The runs of text the widget paints, taken from its painting rather than from its pixels: the
// order and places of words hold whichever fonts draw them, where a picture of them would move
// with the fonts installed.
QList<PaintedRun> paintedRuns(QWidget &widget);

// The first painted run that holds needle; null when no run does.
const PaintedRun *runHolding(const QList<PaintedRun> &runs, const QString &needle);
