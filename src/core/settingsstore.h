#pragma once

#include <QString>
#include <QVariant>

#include "appstate.h"

class QWidget;

// The three settings stores: `settings` (per user), `librarysettings` (per set) and `datavalues`
// (per installation). Names are compared without regard to case.

// Writes a key of the current user; errors are ignored (nothing stored without a connection).
void SetUserSetting(const QString &name, const QVariant &value);
// Writes a key of a set; setId 0 is the open set, whose settings are first mirrored into its
// detail text. Throws DbError.
void SetLibrarySetting(const QString &name, const QString &value, int setId);
// A set's stored study filter: its active group (0 for none) and its active tags as a comma list.
struct LibraryFilter
{
    int group = 0;
    QString labels;
};
// Throws DbError.
LibraryFilter GetLibraryFilter(int setId);
// Writes a global value; errors are ignored.
void SetDataValue(const QString &name, const QVariant &value);
// Reads a global value; def when there is no row or no connection.
QString GetDataValue(const QString &name, const QString &def = QString());

// A new user with no password and the default settings; returns the id. Throws DbError.
int AddUser(const QString &userName);
void AddDefaultSettings(int userId);
// A new set with the default settings; returns the id. Throws DbError.
int AddLibrary(const QString &setName, int userId, const QString &delayList, const QString &detail);
void AddDefaultLibrarySettings(int setId);
// Asks the delay list that new cards of the open set get and stores it with the set; false when
// nothing changed (no dialog, Cancel, or the row could not be written). The dialog belongs to
// parent (none: the main window).
bool ChangeDefaultDelayList(QWidget *parent = nullptr);

// Window rectangles with the window state packed into the two low bits.
int packRectValue(int state, double twips);
int unpackState(int packedValue); // 0..3
PackedRect packWindowRect(QWidget *window);
void applyPackedRect(QWidget *window, const PackedRect &rect, int state);

void SaveMainWindowRect(QWidget *mainWindow);
void SaveListWindowRect(QWidget *listWindow);
// Shows the card list window at its kept place; numHistory > 1 means it is in use already.
void ShowListWindow(QWidget *listWindow, int numHistory);

// Creates one folder; false when it could not (it may exist already).
bool MakeFolder(const QString &path);
