#pragma once

#include <QString>
#include <functional>

class QWidget;

// The windows of the program's other parts that the study view's ribbon and menus open. The
// program's wiring fills in those that exist; a command whose window is missing stays on the
// ribbon as a disabled entry point.
struct StudyHooks
{
    // Set and backup files.
    std::function<void(const QString &path)> importSetFile; // "" asks for the file
    std::function<void(int setId, bool withProgress)> exportSetFile;
    std::function<void(int setId)> exportBackupFile;

    // Authoring windows, modal.
    std::function<void(QWidget *parent)> showAddExcel;    // cards from spreadsheet cells
    std::function<void(QWidget *parent)> showFontSetting; // new formats for every card of the set

    // Card list: filled for a list key ("*All", "*Today", "*Not Passed", "*List" with its card id
    // list, "#" and a card id, or a title) in an order, then shown at its saved place. False when
    // it could not be shown; the view tries again. closeCardList unloads it.
    std::function<bool(const QString &listKey, const QString &order, const QString &listCardIds)>
        showCardList;
    std::function<void()> closeCardList;

    std::function<void(QWidget *parent)> showReport;        // modeless
    std::function<void(QWidget *parent)> showPrintSettings; // modeless
    // The film player, modeless; an empty search word opens it without a word search.
    std::function<void(QWidget *parent, const QString &searchWord)> showMoviePlayer;
    std::function<void(QWidget *parent)> showMoviesFolder; // subtitle folders, modal
    // The HTML or text list with MP3 files, modal; an empty id list offers no ticked cards.
    std::function<void(QWidget *parent, const QString &exportCardIds)> showMp3Export;
    std::function<void(QWidget *parent)> showJarExport;     // modal
    std::function<void(QWidget *parent)> showAndroidExport; // modeless
};

StudyHooks &studyHooks();
