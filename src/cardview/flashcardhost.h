#pragma once

#include "chooseanswer.h"

#include <QString>

#include <optional>

class FlashCard;
class QWidget;

// What a window holding two card views (side A and side B) offers back to them: the study view
// offers every member, the add-card window and the card list a part. The members a host may lack
// have a default that answers "not offered" (false or nullopt); the card view then skips the
// call, as it skips a call that throws where its guard says errors are ignored.
//
// The window-state members are named hostWindowState, not windowState, so that a QWidget host
// keeps QWidget::windowState().
class FlashCardHost
{
public:
    virtual ~FlashCardHost() = default;

    // Every host offers these.

    // After every set of the view's flashMod: SetIKnow first, then SetFlashMod. A throw ends the
    // view's setter.
    virtual void SetIKnow(int flashMod) = 0;
    virtual void SetFlashMod(int flashMod) = 0;
    // The title of a linked card, to be shown in the card list.
    virtual void ShowWord(const QString &text) = 0;
    // Whether ShowWord can open the card list (the window may not be part of the program).
    virtual bool CanShowWord() const { return true; }
    // The state of the window holding the view: 0 normal, 1 minimised, 2 maximised.
    virtual qint16 hostWindowState() const = 0;
    virtual void setHostWindowState(qint16 state) = 0;
    // The window holding the view; nullptr when it cannot be told.
    virtual QWidget *hwnd() const = 0;
    // The view asks to fill the host's card area (on) or to go back to its place: the answer is
    // the view's full-screen state afterwards; none keeps the view's state.
    virtual std::optional<bool> fullScreenRequested(FlashCard &view, bool on) { return std::nullopt; }

    // Members a host may lack (the default answers "not offered").

    // A pick judged in choose-answer mode or a picture test.
    virtual bool ClickAnswer(const ChooseAnswer::Verdict &verdict) { return false; }
    // A key pressed in a side in read mode: virtual-key code and shift state (1 Shift, 2 Ctrl, 4 Alt).
    virtual bool ClickAnswer2(int keyCode, int shift) { return false; }
    // The view deleted its card.
    virtual bool DeleteFlashCardPrompt() { return false; }
    // The tags chosen for a card not stored yet: ids each preceded by a comma.
    virtual std::optional<QString> labelIDs() const { return std::nullopt; }
    virtual bool setLabelIDs(const QString &ids) { return false; }
    // Focus to a side still in edit mode, or to the host's own key box.
    virtual bool SetFocus2() { return false; }
    // The host's ribbon: Ribbon().EditButton(id, caption, state). An empty caption keeps the
    // button's caption; state -1 keeps its picture (1 pressed, 0 normal). False without a ribbon.
    virtual bool RibbonEditButton(const QString &id, const QString &caption, qint16 state) { return false; }
};
