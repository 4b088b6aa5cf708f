#pragma once

#include "platform/widgets/prompt.h"
#include "setfiles/importlimits.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// Fixtures of the set file tests.
namespace SetFileTest {

struct Fixture
{
    int userId = 0;
    int setId = 0;
    QString setName;
};

// A user with a picture and a set holding every kind of card (text only, picture, sound and
// video, a long text in its text file with an in-text clip, Persian text, a new card), a group
// tree whose children sort before their parents, two tags, links, answers (one of a card that
// is gone) and filters naming a group and a tag. Rows of another set come first, so the
// fixture's ids differ from those a fresh database gives.
Fixture makeFixtureSet();

// A small set "Tiny" of the user "Sara", both made current: two cards (guids A... and B..., the
// second made first, numbered 2, in box 3 due 46000.5; the first numbered 1, in box 1 due
// 46366.4297453704), each naming a picture, a sound and a video with side B's text in its file;
// a group "top" and its child "child" (with the sort numbers given) holding the first card, a
// tag "easy" on the second, and one answer (with the code given) of the first.
struct TinySet
{
    int set = 0;
    int c1 = 0;
    int c2 = 0;
    int top = 0;
    int child = 0;
    int tag = 0;
};
TinySet makeTinySet(int topSort, int childSort, int answerCode);

// A set "Texts" of the user "Sara", both made current, whose three cards hold in every text
// column a short text (a few letters, held inside a string object), a long one, or the two by
// turns. Media names name no file. Returns the set's id.
int makeTextColumnSet();

// A set's content with every database id replaced by names, so that two sets compare equal
// when they hold the same cards, groups, tags, links, answers, filters and media files.
// Sections: set, settings, cards, progress, files, groups, groupLinks, tags, tagLinks, history.
QMap<QString, QStringList> snapshot(int setId);

// Every table's row count and largest id, and every file below the data folder.
QStringList databaseState();

// A file made of a header and coded records.
QByteArray fileBytes(const QByteArray &header, const QStringList &fields);
void writeFile(const QString &path, const QByteArray &bytes);

// The fields of a small, valid 2.07 file: two cards (ids 7 and 8, guids AAAA... and BBBB...;
// the first names "qnImageAAAAAAAAAAAAAAAA.png"), a group, a tag, a link each and an answer.
QStringList smallFileFields();
// Positions in smallFileFields().
enum SmallField {
    CardCount = 8,
    Card1 = 9, // 25 fields
    Card2 = 34,
    ParentCount = 59,
    GroupCount = 60,
    GroupLinkCount = 65,
    TagCount = 68,
    TagLinkCount = 71,
    HistoryCount = 74,
    FieldTotal = 80
};

QString md5(const QString &path);
// The coded records of a file from the byte at offset on; none when it cannot be read.
QStringList recordsOf(const QString &path, qint64 offset = 0);
QByteArray readAll(const QString &path);

// The answers of one flow: the file dialogs, the new-set dialog (a map of its entries; an invalid
// value is Cancel), the message boxes and the input boxes, in order. A question of another kind,
// or one more than answered, fails the test.
struct Answers
{
    QString path;
    QVariant setDialog;
    QList<int> boxes;
    QStringList inputs; // a null text cancels its input box
};
void answer(const Answers &a);
// The texts of the message boxes asked, and the kinds of every question, in order.
QStringList messages();
QList<Prompt::Kind> kinds();

int setNamed(const QString &name);

// The import limits of one test, which it lowers through ->; the defaults come back at its end.
class ScopedLimits
{
public:
    ScopedLimits() : m_saved(ImportLimits::active()) {}
    ~ScopedLimits() { ImportLimits::active() = m_saved; }
    ImportLimits *operator->() const { return &ImportLimits::active(); }

private:
    ImportLimits m_saved;
};

// Every media name of the set's cards names a file of its store, and every side kept in a text
// file has it; the names that do not.
QStringList missingMedia(int setId);

} // namespace SetFileTest
