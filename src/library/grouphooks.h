#pragma once

#include <QString>
#include <functional>

// What the group tree calls in parts built beside it. The program's wiring fills these in; left
// empty, the menu entry that needs one is disabled.
struct GroupHooks
{
    // Shows the cards of a card id list ("(12,40)") in the card list under its list key "*List".
    std::function<void(const QString &cardIds)> showCardList;
};

GroupHooks &groupHooks();

// Hands the group, move and tag windows to the layers below, which call them without naming the
// classes (the study view cannot link this library):
// - coreHooks().createGroupTree: the group tree for the study view's side panel, already in
//   side-panel mode; the host connects SIGNAL(EventTo(int,QString)) (a group was chosen; read
//   property("ChosenGroupId") and make it the active group) and SIGNAL(Resize()) (the panel opened
//   or closed), invokes "Load" once it is placed and "SetPic" some time after each answer;
// - coreHooks().chooseGroup: the groups window, modal, answering the chosen group;
// - coreHooks().moveCards: the move window for a card and a scope;
// - the cards' tag chooser (ChooseLabels): the tags window.
// The program's wiring calls it once at start.
void registerGroupWindows();
