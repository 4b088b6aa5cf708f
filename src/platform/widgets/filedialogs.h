#pragma once

#include <QString>

#include <functional>

class QWidget;

// The open and save dialogs of the file commands. Each question passes the Prompt seam first
// (kinds OpenFile and SaveFile; the proposal in the question's text, the filter in its extra), so
// a test answers it with a path, or with an empty text for Cancel.
class FileDialogs
{
public:
    // A filter written "Name|*.a;*.b|Name|*.*" as Qt writes it: "Name (*.a *.b);;Name (*.*)",
    // each name in the interface language.
    static QString qtFilter(const QString &filter);
    // Gives a filter's name (its English text, without patterns) in the interface language;
    // registered by the interface texts when they load.
    static void setNameTranslator(std::function<QString(const QString &name)> translator);

    // The chosen path; empty on Cancel.
    static QString askOpen(QWidget *parent, const QString &filter, const QString &startFolder = QString());
    // The open dialog itself, past the seam (for callers that ask the seam their own way): the
    // toolkit's window in the interface language, its sizes and dates written as that language
    // writes them. The chosen path; empty on Cancel.
    static QString showOpen(QWidget *parent, const QString &title, const QString &startFolder,
                            const QString &qtFilter);
    // The chosen path; empty on Cancel. defaultSuffix is added to a name typed without one.
    static QString askSave(QWidget *parent, const QString &filter, const QString &proposedName,
                           const QString &defaultSuffix);
};
