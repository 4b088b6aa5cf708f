#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// The one seam every question to the user passes through (message and input boxes, file, colour
// and font dialogs, modal windows). A test installs an answerer beforehand, so no test ever waits
// on a dialog and a flow with several questions runs whole.
class Prompt
{
public:
    enum Kind { SystemMessage, MessageBox, InputBox, OpenFile, SaveFile, ChooseColor, ChooseFont, Modal };

    struct Question
    {
        Kind kind = MessageBox;
        QString text;
        QString title;
        int buttons = 0;
        QVariant extra; // kind-specific: default text, filter, window name, ...
    };

    using Answerer = std::function<QVariant(const Question &)>;

    // Installs (or, with an empty function, removes) the test answerer.
    static void setAnswerer(Answerer answerer);
    static bool hasAnswerer();

    // Queues fixed answers, taken in order; simpler than an answerer for linear flows.
    static void queueAnswers(const QVariantList &answers);
    static int pendingAnswers();

    // The answer with which a test lets the real window come up and run its loop, as its user
    // meets it (a test that closes it while it is open).
    static QVariant showWindow();

    // Every question asked since the last clear, in order.
    static const QList<Question> &asked();
    static void clear();

    // Returns true and sets *answer when a test answers the question; the real dialog is skipped.
    // In a test run (an answerer or queue was installed) a question without an answer is a fault
    // of the test and aborts with the question's text rather than block.
    static bool intercept(const Question &question, QVariant *answer);

    // What every question's text becomes before it is asked (numbers in the interface
    // language's digits); installed by the program once its texts are known.
    using TextFilter = std::function<QString(const QString &)>;
    static void setTextFilter(TextFilter filter);
    static QString shownText(const QString &text);

    // A message asked where the program's own message box may not be linked. Buttons: 0 OK, 4
    // Yes/No (and the icon bits). Returns 1 OK, 6 Yes, 7 No. It is shown by the message box the
    // program installs, laid out as all its messages are; the toolkit's box stands in only where
    // none is installed.
    static int systemMessage(const QString &text, const QString &title, int buttons = 0);
    using MessageBoxShower = std::function<int(const QString &text, const QString &title, int buttons)>;
    static void setMessageBox(MessageBoxShower shower);
};
