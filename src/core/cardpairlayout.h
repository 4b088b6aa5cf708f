#pragma once

#include <QHash>
#include <QRect>
#include <QString>

class QWidget;

// The places a window gave its controls, in twips, and the steps every window holding a pair of
// card views (side A and side B) takes with them: full screen of one view and the splitter drags.
// A view moved out of sight keeps its place here, so full screen can tell where it stood.
class CardPairLayout
{
public:
    static constexpr int OffScreenTop = -40000; // a card view moved out of sight by full screen

    // Places a control by its rectangle in twips (mirrored in a right-to-left window) and keeps
    // the rectangle; a step that would give a negative size is skipped.
    void place(QWidget *w, double left, double top, double width, double height);
    // The control's kept rectangle, else its geometry in twips.
    QRect rect(const QWidget *w) const;

    // A view's event "fullscreen" (any case) with "True", a non-zero number, or anything else
    // for false. The response is the value asked for. True: the sender takes the area of both
    // views and the other goes out of sight (unless it is there already). Answers true when the
    // window must lay the views out again (full screen ended).
    bool viewEvent(QWidget *sideA, QWidget *sideB, const QWidget *sender, const QString &name,
                   const QString &value, QString &response);

    // The share in per cent of the first view for a splitter dragged with the left button to
    // pointer pixel y (stacked: from the bar's top) or x (side by side: from the bar's logical
    // left edge, in a window width wide); 20 to 70. -1 when the drag gives nothing.
    int stackedShare(const QWidget *bar, const QWidget *sideA, const QWidget *sideB, int y) const;
    int sideBySideShare(const QWidget *bar, int x, int windowWidth) const;

private:
    static int share(double position, double span);
    QHash<const QWidget *, QRect> m_twips;
};
