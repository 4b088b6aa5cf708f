#pragma once

// Every window of the program, opened as its user meets it, for the walks that check each one:
// what a keyboard user and a screen reader meet (tst_controlaccess), what another program's data
// meets (tst_othersdata), what the close of the main window meets (tst_programclose).
#include "support/testdatafolder.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// What opens a window; the window opened.
using Opener = std::function<QWidget *()>;
// What its user does once the window is on show, to bring up what the walk is to meet; false
// when it did not come up.
using Step = std::function<bool(QWidget *)>;

struct WindowCase
{
    QString name;
    Opener open;
    Step afterShown;
};

// The data the windows show: a user and a set with two cards, one of them due and in a group.
struct ProgramWindowsFixture
{
    TestDataFolder data;
    int set = 0;
    int card = 0;
    int group = 0;

    // The user, the set, its cards and the group.
    void fill();
};

// Makes the data, wires the program's windows to each other, and answers "no" (or Cancel) to a
// window that asks on opening.
std::unique_ptr<ProgramWindowsFixture> openProgramWindowsFixture();

// The windows, by name; with fx null, for their names only.
QList<WindowCase> programWindows(ProgramWindowsFixture *fx);

// The classes of the program's windows, read from its sources: each class a window is made of
// (a dialog, or a widget made a window of its own) that no other window class derives from. A
// window added to the program is among them whether or not a walk knows it.
QSet<QString> programWindowClasses();
