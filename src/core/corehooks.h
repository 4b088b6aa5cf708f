#pragma once

#include <QString>
#include <functional>

class QWidget;

// What an opener of the add-card window puts into it. The window loads first (Clear has run), so
// these replace the set's templates.
struct AddCardOpening
{
    int keepOpen = -1;           // KeepAddFormOpen from now on: 1 clear after each add, 0 close; -1 unchanged
    bool minimiseMain = false;   // the main window is minimised
    bool modal = false;          // shown modal; the main window is minimised meanwhile and restored after
    bool pasteClipboard = false; // the clipboard's text pasted into side A, or into side B when side A
                                 // has text; a blank clipboard opens nothing
    QString sideA;               // side A's text (RTF or plain), when not empty
    QString sideB;               // side B's text, when not empty
    QString sideBSelection;      // put in at side B's caret, when not empty
    QString sideBPicture;        // a picture file for side B, when not empty
    bool unlockA = false;        // the side left in edit mode after its text was put in
    bool unlockB = false;
};

// What the shell needs of subsystems built on top of it. The program's wiring fills these in
// when it starts; left empty, each step does nothing.
struct CoreHooks
{
    // Creates a view by its class name ("quendal2.userlogin", "quendal2.library", "quendal2.quendal").
    std::function<QWidget *(const QString &className, QWidget *parent)> createView;

    // Detail text of the open set with its settings tag rebuilt from the set's stored rows.
    std::function<QString(const QString &detail)> setLibrarySettingsTag;
    // Writes the settings tag of a detail text to a set's stored rows.
    std::function<void(const QString &detail, int setId)> applyLibrarySettingsTag;

    // Files named on the command line.
    std::function<void(const QString &path)> importBackupFile;
    std::function<void(const QString &path)> importPhoneProgress;
    std::function<void(const QString &path)> importFromCommandLine;

    // Start-up steps of other parts.
    std::function<void()> showMoviePlayer;    // a film named on the command line
    std::function<void()> showRepairWindow;   // "Repair" on the command line
    std::function<void()> showLinkWindow;     // the dictionary program link
    std::function<void()> loadWordList;       // pronunciation word list
    std::function<void()> tidyMediaStore;     // files an interrupted import left in the media store
    // Scratch folders of imports and exports that were killed; false when the user closed the
    // start's windows meanwhile, to end the program rather than open it.
    std::function<bool()> sweepImportFolders;
    std::function<void()> startUpdateCheck;   // asynchronous update check
    std::function<void(QWidget *splash)> loadSplashPicture;

    // The study view's delay-list dialog: shown with a delay list ("Day{...}"), returns the list
    // chosen without "Day{" and "}", or "" when it was cancelled. Used by the settings dialog. It
    // belongs to parent, the window it is opened from (none: the main window).
    std::function<QString(const QString &delayList, QWidget *parent)> showTestDelays;

    // The dictionary program sent a word and its meaning: the add-card window shows them on its
    // two sides (side A's whole text, side B's selection).
    std::function<void(const QString &sideA, const QString &sideB)> addCardFromLink;
    // The add-card window, opened over the main window by the study view (its Add button, its "-"
    // key, the copy-and-add hot key, dropped texts) and the film player.
    std::function<void(const AddCardOpening &opening)> showAddCard;

    // Shutdown: ends the speech program and closes the other windows the program opened.
    std::function<void()> stopSpeech;
    std::function<void(QWidget *mainWindow)> hookMainWindow;
    std::function<void(QWidget *mainWindow)> unhookMainWindow;

    // The group tree for the study view's side panel, in side-panel mode: a widget with the
    // signals EventTo(int,QString) (a group was chosen) and Resize() (it opened or closed), the
    // invokable Load(), SetPic() and MnuSelect_Click(), and the property ChosenGroupId.
    std::function<QWidget *(QWidget *parent)> createGroupTree;
    // The groups window, shown modal with a group chosen first; returns the group chosen when it
    // closed (0: all cards).
    std::function<int(QWidget *parent, int groupId)> chooseGroup;
    // The move window for a card (0: none) and a scope ("*All", "*Not Passed", "*Today", "*List"
    // with its card id list, or "" for none); the cards are moved or copied inside.
    std::function<void(QWidget *parent, const QString &scope, int cardId, const QString &listCardIds)>
        moveCards;

    // The card view's word pop-up: the film player's search of the subtitle and text library for a
    // word (it sets the search word and opens the player afresh), and the online translation of a
    // text between the languages of the settings (the translation window, not modal).
    std::function<void(const QString &word)> searchSubtitles;
    std::function<void(const QString &text)> translateText;
};

CoreHooks &coreHooks();
