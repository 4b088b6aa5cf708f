#pragma once

#include "platform/clipboard/pastelimits.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A card side's stored rich text: the one gate every road into it passes (the card views' saves,
// the add and spreadsheet windows, the imports of set files and backups of every version, card
// copies), and the one reader of what is stored. A side's text keeps one bound whatever it holds
// and wherever it came from, and what is read back holds the same bound: a side past it is said
// to be too large and never read whole.
class SideText
{
public:
    // The most characters a side's stored text takes, its pictures in it.
    static constexpr qint64 MaxChars = PasteLimits::MaxTextBytes;

    // What the gate stores of a text offered for a side.
    struct Admitted
    {
        QString rtf;
        int picturesLeftOut = 0;  // taken out, the largest first, until the text fitted
        bool textLeftOut = false; // even its words pass the bound: nothing of it is stored
        bool changed() const { return picturesLeftOut > 0 || textLeftOut; }
    };
    // The gate: a text within the bound passes as it is; past it, its largest pictures are taken
    // out until it fits, and one whose words alone pass the bound is stored empty. What was left
    // out is said (through the teller). In time linear in the text.
    static Admitted admit(const QString &rtf);
    // The same for a stored text file carried over as it is (a copy, an import's side files):
    // nothing when it holds the bound (its size tells), else what the gate stores of it. A file of
    // more than MaxFittedChars is not read: its text is left out.
    static constexpr qint64 MaxFittedChars = 4 * MaxChars;
    static std::optional<Admitted> admitFile(const QString &path);
    // Whether a text the user edited in a window may be stored: one past the bound is not cut by
    // the gate (the window would go on showing what was not stored) but refused and said, and
    // the edits stay in the window to be made shorter.
    static bool fitsForSave(const QString &rtf);

    // --- Reading back --------------------------------------------------------------------------

    enum class Status {
        Read,     // the text (the column's value, or the text file's)
        Missing,  // "File" without a readable text file: an empty side
        TooLarge, // past the bound: not read
    };
    struct Read
    {
        Status status = Status::Read;
        QString rtf;
    };
    // A side's rich-text column (qnrtext, ansrtext) as every query that reads one names it in its
    // select list: a value past the bound is measured where it is stored and comes as
    // tooLargeColumn() in its place, never read out whole. Named as the column.
    static QString column(const QString &name);
    // What such a column gives for a value past the bound; no text that is stored.
    static QString tooLargeColumn();
    // A side as its row stores it (the rich-text column's value, "File" naming the side's text
    // file of the set).
    static Read read(int setId, int qnAns, const QString &guid, const QString &stored);
    // A side's text file, read only when it is within the bound (its size told before it is read).
    static Read readFile(const QString &path);
    // What a side shows, prints and exports: its text; an empty text for a missing text file;
    // for one past the bound, the words that say so.
    static QString shown(int setId, int qnAns, const QString &guid, const QString &stored);
    static QString tooLargeText();

    // How what the gate left out is said: a message box once the step that stored the side is
    // over (never inside its transaction), unless the program installs another teller (an
    // import's report gathers them into its one message).
    static void setTeller(std::function<void(const QString &text)> teller);
    static void sayLater(const QString &text);
    static QString leftOutText(const Admitted &admitted);

    // While one is open, what the gate says is kept in it instead (the innermost one), for a
    // caller that says it in a report of its own (the spreadsheet window's notes by row).
    class Gathered
    {
    public:
        Gathered();
        ~Gathered();
        Gathered(const Gathered &) = delete;
        Gathered &operator=(const Gathered &) = delete;
        QStringList texts;

    private:
        Gathered *m_outer = nullptr;
    };
};
