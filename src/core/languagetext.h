#pragma once

#include <QList>
#include <QLocale>
#include <QString>

class QObject;
class QWidget;

// The interface texts of the chosen language, addressed by keys such as "%109%".
class LanguageText
{
public:
    // The text of a key; "??" for a missing key, and a text that is no key yields itself.
    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &text);
    int Count() const { return int(m_keys.size()); }
    void clear();

private:
    QList<QString> m_keys; // lower case
    QList<QString> m_texts;
};

// The text of a key in the loaded table.
QString GetLangText(const QString &key);
// The same for a key written in the code (keys are ASCII).
inline QString GetLangText(const char *key)
{
    return GetLangText(QString::fromLatin1(key));
}
// The locale that dates, times and numbers are written in: the interface language's (the system's
// own when it speaks that language), so that a Persian interface shows no English month name.
QLocale interfaceLocale();
// Text with its numbers written in the interface language's digits (numbersInDigits()): every
// question the program asks passes through it, and so does a status or progress line that shows
// a number.
QString InInterfaceDigits(const QString &text);
// A whole number so written, without group separators: a count shown or spoken.
QString interfaceNumber(qint64 number);
// A box's name as every window writes it ("Box 3"), its number in the interface language's digits.
QString boxName(int box);
// The tooltip of an entry point whose window the program lacks: what it will do, and that it is
// not there yet.
QString unavailableToolTip(const QString &whatItDoes = QString());
// Enables a menu entry, or disables it with that tooltip (its menu shows tooltips).
void setAvailable(class QAction *item, bool available, const QString &whatItDoes = QString());

// With no window: fills the text table from the "prompt" rows of the language file
// (DataFolder + "settings/languages/" + Language + ".dat"); the file dialogs' filter names are
// looked up in it by their English text. With a window: sets the captions and
// tooltips of its controls from the rows of windowName (compared without regard to case), the
// window's title from a key beginning with "frm", and for "fa" and "ar" lays the window out right
// to left. A missing or too short file changes nothing.
//
// The controls of a window are its descendants found by objectName (without regard to case),
// QActions and menus included; the search does not enter child windows, nor a control that
// applies its own texts (ApplyLanguage marks each widget it is called for with the property
// "languageWindow"; a composite control may set it beforehand). A caption goes to a "Caption"
// property when the control has one, else to the text of a button, label or action, the title of
// a group box or menu. A control array is a set of controls sharing one objectName, each with its
// index in the dynamic property "index" (int): the key "CmdBox(3)" addresses the member with
// index 3, and, as only one digit is read, "CmdBox(10)" addresses index 1; the bare name
// "CmdBox" addresses no member.
//
// windowName "acpribbon" sets the captions of the ribbon (the window itself or its first
// descendant) through its invokable members QString GetTabC(int), void SetTabC(int, QString),
// QString GetCatC(int), void SetcatC(int, QString), QString GetButC(int), void SetButC(int,
// QString), void SetButT(int, QString) and void TabsUpdate(), matching its English captions.
void ApplyLanguage(QWidget *window, const QString &windowName);

// The "prompt" texts for a message that comes before the database opens, or without it: when no
// texts are loaded yet, those of the language file laid into the data folder at an earlier start,
// else of the one the program ships. Texts already loaded stay.
void EnsurePromptTexts();

// Makes code the interface language (stored in the database; throws DbError) and tells the user
// that the change is made, in the new language: its texts are loaded first, so the message and
// its buttons speak one language. A language without a file keeps the texts loaded before.
void ChangeInterfaceLanguage(const QString &code);

// The control of window named name (without regard to case); with index 0 or more the member of
// that control array. nullptr when there is none.
QObject *FindControl(QWidget *window, const QString &name, int index = -1);

// Lays the language files shipped beside the program (its folder + "settings/languages/") into
// the data folder's "settings/languages/": each one that is missing there, and each one shipped
// anew since it was laid last (the database keeps a digest of the copy laid). A file there that
// is neither the shipped one nor the copy laid last (or, where an earlier version kept no record,
// any that differs from the shipped one) is the user's edit: it stays in use while the program
// ships the copy it laid; once the program ships another, the edit is kept beside it as
// "<name> (your edit).dat" (a number after "edit" where that name holds something else), and its
// name joins keptEdits. An edit that cannot be kept stays in use. Returns the number of files laid.
// The second form names both folders.
int installLanguageFiles(QStringList *keptEdits = nullptr);
int installLanguageFiles(const QString &fromFolder, const QString &toFolder,
                         QStringList *keptEdits = nullptr);
// Says which edits installLanguageFiles kept, and where; nothing when none.
void TellKeptLanguageEdits(const QStringList &keptEdits);
