#pragma once

#include "support/testdatafolder.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

// Every window of the program, as the walks over all of them open it: for the accessible names,
// for the close. Each is named after its class, or its class and what it shows.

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

// A data folder with a set, a card due in box 1, one waiting in box 2 and a group holding the
// first.
struct Fixture
{
    TestDataFolder data;
    int set = 0;
    int card = 0;
    int group = 0;

    void fill();
};

// The windows, with fx's data where a window needs some (nullptr: the names only).
QList<WindowCase> windows(Fixture *fx);

// The classes of the program's windows, read from its sources: each class a window is made of
// (a dialog, or a widget made a window of its own) that no other window class derives from. A
// window added to the program is among them whether or not a walk knows it.
QSet<QString> programWindowClasses();
