#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

// The capture window: a small frameless, always-on-top frame whose middle (Label1) is a hole in
// the window, so the screen beneath shows through. The user moves and sizes it over any part of
// the screen and presses its capture button: the pixels under the hole become CapturedPicture()
// and the window closes. Cancel or the Esc key close it with CapturedPicture() left null.
//
// It has no system frame: its own dark frame (FrameTwips wide) and the button strip below the
// hole are what the user drags. Sizes are in twips, 15 to the pixel.
class FrmCapture : public QDialog
{
    Q_OBJECT
public:
    static constexpr int FrameTwips = 90;
    static constexpr int MinWidthTwips = 1000;
    static constexpr int MinHeightTwips = 1300;
    // The hole's size that locks the window: a user or set picture.
    static constexpr int LockedPixels = 84;

    // A capture of any size (a card's picture) or of a fixed area (a user picture, a set icon):
    // each kind comes back at its own last place and size.
    enum Kind { AnySize, FixedArea };

    explicit FrmCapture(QWidget *parent = nullptr, Kind kind = AnySize);

    // The whole window, twips (no system frame: the inner size is the outer size).
    int Width() const;
    int Height() const;
    void setWidth(int twips);
    void setHeight(int twips);
    // Sizes the window around a hole of w x h pixels (84 x 84 locks it at that size).
    void setAreaPixels(int w, int h);

    // Opens the window modal at the given size, over parent; returns CapturedPicture().
    static QImage captureModal(QWidget *parent, int widthTwips, int heightTwips);
    // Same, for a hole of w x h pixels.
    static QImage captureAreaModal(QWidget *parent, int w, int h);

    void CmdCapture_Click();
    void CmdCancel_Click();
    // Lays the frame out around the window's current size (its resize step).
    void Form_Resize();

    // Placement kept from the last closing of each kind, twips, for this run.
    // (No member initialisers: the array below is made inside the class; it starts all 0.)
    struct Placement
    {
        int top;
        int left;
        int width; // inner width and height; a height of 0: none kept yet
        int height;
    };
    static inline Placement Remembered[2] = {};

    QLabel *Label1 = nullptr; // the see-through area
    QPushButton *CmdCapture = nullptr;
    QPushButton *CmdCancel = nullptr;
    QLabel *PicCapture = nullptr; // hidden; receives the copy
    QLabel *LblResize = nullptr;  // the sizing corner
    QLabel *LblSize = nullptr;    // the hole's size in pixels, as the caption shows it

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool lockedArea() const;
    void mouseDown(QObject *control, const QPoint &pos);
    void mouseMove(QObject *control, const QPoint &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
    static QImage runModal(FrmCapture *window);

    Kind m_kind;
    QPoint m_anchor; // pixels within the control pressed last
    bool m_laying = false;
};
