#pragma once

#include "core/dberror.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// A write refused because the card has no row any more: another window moved or deleted it.
class CardGone : public DbError
{
public:
    CardGone() : DbError("the card is no longer in its set") {}
};

// The one place where a card view's changes reach the card's row: the columns of one side, its
// text file, the title, the last edit and a box set by hand with its history row. Each change is
// one transaction, and once it is stored the store says which card changed and how, so windows
// that keep cards in memory (the study view's due cards) follow without reading the set again.
// Writes throw DbError and then change nothing; the user's own changes (a side's text, the
// title, a medium, a box) throw CardGone for a card that is gone, rather than writing nowhere.
class CardSideStore : public QObject
{
    Q_OBJECT

public:
    enum Change {
        Columns = 1,  // a side's column: mode, test mode, split share, layout, media, detail
        SideFile = 2, // a side's rich text (its column, or its text file with "File")
        LastEdit = 4,
        Title = 8,
        Box = 16, // box, dates and disabled, with a history row
    };
    Q_DECLARE_FLAGS(Changes, Change)
    Q_FLAG(Changes)

    // What a change left in the row, as far as the listeners of the due cards need it.
    struct Changed
    {
        int cardId = 0;
        Changes what;
        int box = 0;            // with Box
        double nextAskDate = 0; // with Box
        // With Box: what the row held before, so that the change can be taken back.
        int previousBox = 0;
        double previousNextAskDate = 0;
        bool previousDisabled = false;
    };

    static CardSideStore &instance();

    // --- Reads --------------------------------------------------------------------------------

    // What a card view takes from the row while it loads: the test mode, the mode and the
    // side's split share and its layout (Null values stay invalid).
    struct SideRow
    {
        QVariant testMod;
        QVariant flashMod;
        QVariant percent;
        QVariant sideType;
    };
    static std::optional<SideRow> sideRow(int cardId, int qnAns);
    // The card's title; invalid when there is no such card.
    static QVariant title(int cardId);
    // The group path of the card's first group, each name followed by "\".
    static QString groupPath(int cardId);
    // The names of the card's tags, or of the tags of an id list ("3,7") for a card not stored.
    static QStringList tagNames(int cardId);
    static QStringList tagNamesOf(const QString &idList);
    // The split share's column of a side.
    static QString percentColumn(int qnAns);
    // The layout column of a side (qntype/anstype).
    static QString typeColumn(int qnAns);
    // The media column of a side: kind 0 picture, 1 audio clip, 2 video clip.
    static QString mediaColumn(int qnAns, int kind);

    // --- Writes -------------------------------------------------------------------------------

    // One of a side's own columns (the names above; anything else is refused), written only
    // where the row holds another value.
    void setColumn(int cardId, const QString &column, const QVariant &value);
    // Several of them in one step (a card view's fill stores what it normalised this way).
    void setColumns(int cardId, const QList<std::pair<QString, QVariant>> &values);
    void setDetail(int cardId, const QString &detail);
    // The side's layout bits (qntype/anstype).
    void setSideType(int cardId, int qnAns, int type);
    // A medium of the side stored (or cleared with an empty name), with the last edit.
    void setMedium(int cardId, int qnAns, int kind, const QString &name);
    // The side's picture taken away: its column emptied and the picture bit of its layout off.
    void clearPicture(int cardId, int qnAns);
    // The side's rich text, as the side's gate admits it (SideText): in its column, or past
    // maxColumn characters in the side's text file (written whole first) with "File" in the
    // column; a text file the column replaces goes. With the last edit.
    void saveRichText(int cardId, int qnAns, int setId, const QString &guid, const QString &rtf,
                      int maxColumn);
    // withLastEdit: with the last edit.
    void setTitle(int cardId, const QString &title, bool withLastEdit);
    void setLastEdit(int cardId, double when = 0);
    // A box set by hand: due now, enabled, and a history row (answer 3) in the same step. Returns
    // what it told its listeners.
    Changed setBox(int cardId, int box, int setId, const QString &guid);

signals:
    // Before a write begins and after it is stored (not after one that failed).
    void aboutToChange(int cardId, CardSideStore::Changes what);
    void changed(const CardSideStore::Changed &change);
    // A user's change (text, title, medium, box) found the card gone and was refused (CardGone).
    void cardMissing(int cardId);

private:
    // Throws CardGone, once cardMissing is told, when the card has no row.
    void requireCard(int cardId);
    template <typename Fn> void write(int cardId, Changed change, Fn &&fn);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CardSideStore::Changes)
