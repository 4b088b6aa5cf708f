#pragma once

#include <QToolButton>

// A button of the card view's button kit: a picture, a tooltip and a style number. The toggles
// show their state by the style: on the command strip 10 (pane shown) or 13 (hidden), on the
// format bar 2 (on) or 9 (off); both "on" styles draw the button pressed in.
class CardButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(int Style READ Style WRITE setStyle)

public:
    static constexpr int ShownStyle = 10;
    static constexpr int HiddenStyle = 13;
    static constexpr int OnStyle = 2;
    static constexpr int OffStyle = 9;

    // The tooltip also names the button for assistive technology (a picture alone says nothing
    // there); the name follows the tooltip into the interface language.
    CardButton(QWidget *parent, const QString &name, const QIcon &icon = QIcon(),
               const QString &tip = QString());

    int Style() const { return m_style; }
    void setStyle(int style);

Q_SIGNALS:
    // A mouse button released over the button: 1 left, 2 right, 4 middle.
    void mouseUp(int button);

protected:
    // Enter and Return press the button as Space does: a menu button opens its menu.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Checkable only to draw the state: a click never flips it behind the view's back.
    void nextCheckState() override {}

private:
    int m_style = 0;
};
