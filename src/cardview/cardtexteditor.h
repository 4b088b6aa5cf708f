#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <optional>

class CardFormatBar;
class QAction;
class QMenu;
class QMouseEvent;
class QWidget;
class RichTextBox;

// The text pane of a card view: the rich text box RTB with its two modes and the format bar of
// edit mode. Read mode shows the saved rich text on grey, locked, with links to other cards and
// the answers of choose-answer mode marked; edit mode unlocks it on white with the format bar
// above it. The editor keeps the saved text; what the side is, where the text is stored and what
// the window around says comes from its owner (the card view).
//
// The editor's widgets are children of the view given, so that the view lays them out among its
// own. It builds in two steps, the box first and the bar later, as the view stacks them.
class CardTextEditor : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReadBackColor = 0xF0F0F0;
    static constexpr int EditBackColor = 0xFFFFFF;

    // What the editor asks of the view that holds it.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // The side may enter edit mode.
        virtual bool textEditable() const = 0;
        // The side may be edited and belongs to the open set: saving and Ctrl+E.
        virtual bool textChangeable() const = 0;
        // Stores the side's rich text; false (after saying why) when it could not: the edits stay.
        virtual bool storeText(const QString &rtf) = 0;
        // Esc drops the edits of a side that has a stored text to go back to; a card not stored
        // yet keeps what was typed, and the key goes on to the window.
        virtual bool escDropsEdits() const = 0;
        // Read mode marks other cards' titles in the text (a stored or new card).
        virtual bool marksCardLinks() const = 0;
        // The side's own title, never marked as a link.
        virtual QString ownTitle() const = 0;
        // Choose-answer mode: its answers are underlined in read mode; firstSide: side A.
        virtual bool chooseAnswerMode() const = 0;
        virtual bool firstSide() const = 0;
        // The detail text that holds the answers.
        virtual QString answerDetail() const = 0;
        // The format bar came or went: the view lays itself out again.
        virtual void formatBarToggled() = 0;
        // The bar was raised: what must stay above it goes back on top.
        virtual void formatBarRaised() = 0;
        // The window around: a ribbon mirroring the format, the focus after closing the bar, the
        // window whose activity the pointer follows, and keys of read mode.
        virtual void reportToRibbon(const QString &id, const QString &caption, qint16 state) = 0;
        virtual void giveFocusBack() = 0;
        virtual QWidget *hostWindow() const = 0;
        virtual void keyToHost(qint16 keyCode, qint16 shift) = 0;
        // Read mode's own keys and clicks (the answer keys, choose-answer picks, the word pop-up).
        virtual void answerKey(qint16 &keyAscii) = 0;
        virtual bool answerClick() = 0;
        virtual void wordClick() = 0;
        // After the read-mode text menu: the focus to the options button.
        virtual void afterReadMenu() = 0;
    };

    CardTextEditor(QWidget *view, Owner &owner);

    // Builds the format bar and the text menus (the box is made by the constructor).
    void buildFormatBar();
    // From now on events are ignored: the view is going away.
    void close() { m_closing = true; }

    // --- The text --------------------------------------------------------------------------

    // Edit mode: the box's RTF, edits included. Read mode: the saved rich text, without the
    // link marks and answer underlines that read mode adds.
    QString richText() const;
    // A side's text, loaded into read mode as the saved text.
    void setRichText(const QString &rtf);
    QString selectedRichText() const;
    void setSelectedRichText(const QString &rtf); // edit mode only
    // The text as the box holds it (in read mode that of the saved rich text), a picture as the
    // character that holds its place; its plain text, the words alone; and whether it is empty:
    // neither a character nor a picture.
    QString shownText() const;
    QString plainText() const;
    bool textEmpty() const;
    QString savedRichText() const { return m_savedRtf; }
    void selectAll();
    // Whether the character after a plain-text position is underlined.
    bool underlinedBefore(int textPosition) const;
    void focusText();

    // --- Modes -----------------------------------------------------------------------------

    bool locked() const;
    void setLocked(bool value); // read mode when true, edit mode when false
    // Marks other cards' titles in read mode; false when it leaves the text alone.
    bool markCardLinks();
    // Saves the box into the side; false when the side could not store it (edit mode stays).
    bool save();

    // --- Commands --------------------------------------------------------------------------

    // A ribbon command on the selection: "Left Align", "Right Align", "Center Align",
    // "Font RTL", "Font LTR", "Font Size", "Font Name", "Font Bold", "Font Italic",
    // "Font Underline", "Font Color".
    void SetEdit(const QString &command, const QString &value);
    // The format bar shows the format at the selection.
    void CheckRTB();
    void RTB_KeyDown(qint16 &keyCode, qint16 &shift);
    // A Ctrl shortcut (keyCode the letter's code, set to 0 when used).
    void ShortCut(qint16 &keyCode);
    void CmdSave_Click();
    void MnuRtbPaste_Click();
    QColor swatchColor() const;

    // --- Widgets (named as the design names them) -----------------------------------------------

    RichTextBox *RTB = nullptr;

    CardFormatBar *PicFont = nullptr; // the format bar, made by buildFormatBar

    QTimer TmrLocked; // edit mode a moment after the read-mode menu's Edit

    // The text's pop-up menus: Edit in read mode, the edit commands in edit mode.
    QMenu *MnuRTBClick = nullptr;
    QAction *MnuRTBEdit = nullptr;
    QMenu *MnuRtbClick3 = nullptr;
    QAction *MnuRtbUndo = nullptr;
    QAction *MnurtbCut = nullptr;
    QAction *MnuRtbCopy = nullptr;
    QAction *MnuRtbPaste = nullptr;
    QAction *MnuRtbDelete = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void enterReadMode(bool freshText = false);
    void enterEditMode();
    void loadSavedRichText();
    void clearUndo();
    void underlineAnswers();
    void setAlignmentCommand(int alignment);
    // Each run of one size in the selection two points larger or smaller (never below 1 point).
    void stepFontSizes(bool larger);
    void toggleHighlight();
    void chooseTextColor();
    void chooseHighlightColor();
    void applySwatchColor();
    void CmdFormulla_Click();
    void updatePointer(QMouseEvent *event);
    void RTB_MouseUp(QMouseEvent *event);
    // The text's pop-up menu (of reading or of editing), at the pointer or at.
    void showTextMenu(std::optional<QPoint> at = std::nullopt);

    QWidget *m_view;
    Owner &m_owner;
    QWidget *m_rtbViewport = nullptr;
    QString m_savedRtf;
    QString m_savedPlain;         // plain text of the saved rich text
    bool m_rtbHoldsSaved = false; // RTB holds exactly the saved rich text, unmarked
    bool m_closing = false;
};
