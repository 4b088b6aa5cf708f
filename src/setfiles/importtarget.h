#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QWidget;

// Where the cards of a set file go. With a set open they go into it, optionally gathered in a new
// group or under a new tag; with none open, into a new set of the user logged in, named through
// FrmLibraryName. ask() only asks: the reader makes the set row and the group or tag inside its
// own transaction (makeLink), so an import that fails leaves neither behind.
class ImportTarget
{
public:
    enum LinkModes { NoLink = 0, GroupLink = 1, TagLink = 2 };

    struct Inputs
    {
        QString linkName; // proposed name of a new group or tag
        QString setName;  // proposed name of a new set
        QString creator;  // shown, not editable, for a new set
        QString delays;   // proposed delay list of a new set; empty keeps the dialog's own
    };

    // Asks the questions. stop is true when the user cancelled or named a set they already have
    // (after saying so).
    static ImportTarget ask(const Inputs &inputs, QWidget *parent = nullptr);

    bool stop = true;
    bool newSet = false;
    int TargetSetId = 0; // the open set; the reader sets it to the new set's id
    QString NewSetName;
    QString NewSetCreator;
    QString NewSetDelays;
    int LinkMode = NoLink;
    QString linkName; // the group or tag to make
    qint64 LinkId = 0;

    // Inside the reader's transaction, once TargetSetId is known: makes the group (at the top
    // level) or the tag and sets LinkId.
    void makeLink();
    // Links the new cards to that group or tag.
    void linkCards(const QList<qint64> &cardIds) const;
};

// The three default settings of a set made by an import.
void AddImportLibrarySettings(int setId);

// The filters of a set made by an import name groups and tags by the exporter's ids: they follow
// the id maps (the exporter's id -> the new one), and one whose group or tag did not come along
// is cleared rather than left pointing at another set's. Only rows the file brought are changed.
void TranslateSetFilters(int setId, const QHash<qint64, qint64> &groups, const QHash<qint64, qint64> &tags);
