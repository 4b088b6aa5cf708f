#pragma once

#include <QString>
#include <QStringList>

// Fixtures of the generated-test checks: cards of the current set, picture files in its image
// folder, and the interface texts the tests show.

// The option block template of the tests: the ten labels, each on a line of its own.
QString optionTemplate();
// Sets the interface texts the builders, the display and the answers use.
void setTestTexts();

// A card of the current set with plain texts (the box loads plain text as well as RTF), due
// now. An empty title takes side A's first line.
int addTextCard(const QString &sideA, const QString &sideB, int box = 2, const QString &title = QString(),
                int flashmod = 1);
// A card with a side-B picture; the file is written into the set's image folder with size bytes
// unless size is negative (a missing file).
int addPictureCard(const QString &title, const QString &picture, int size, int box = 2);
// Cards whose side A is each of words, in that order.
QList<int> addOptionCards(const QStringList &words, int box = 2);

// The plain text of a rich text, line breaks as CR LF.
QString plainText(const QString &rtf);
// A rich text holding text (for fixtures that must be real RTF).
QString toRtf(const QString &text);

int cardBox(int id);
// The newest history row of a card: (boxnumber, answer, guid); empty without one.
QVariantList lastHistory(int id);
