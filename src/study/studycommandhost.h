#pragma once

class ACPRibbon;
class QMenu;
class QString;
class QWidget;

// What the study ribbon's commands and menus need of the study view that carries them.
class StudyCommandHost
{
public:
    virtual ~StudyCommandHost() = default;

    // The window the commands' dialogs and menus belong to.
    virtual QWidget *commandWindow() = 0;
    virtual ACPRibbon *commandRibbon() = 0;
    // The card on show; 0 when none.
    virtual int commandCardId() const = 0;
    // The card views, strips and splitter bars take FormBackColor.
    virtual void repaintBackColor() = 0;
    // The layout menu (Horizontal, Vertical).
    virtual QMenu *positionMenu() = 0;
    // Opens the card list for a key 100 ms later.
    virtual void showWordLater(const QString &key) = 0;
    // Stops a film playing in either card view.
    virtual void stopCardVideos() = 0;
};
