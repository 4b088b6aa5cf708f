#pragma once

// The card view's text pane on its own, for the tests of its editor: an owner that records what
// the editor asks of it, and a view that holds one editor as the card view holds it.
#include "cardview/cardformatbar.h"
#include "cardview/cardtexteditor.h"
#include "platform/richtext/richtextbox.h"

#include <QString>
#include <QStringList>
#include <QWidget>

// An owner that says what a test sets and records what the editor asks of it.
class FakeOwner : public CardTextEditor::Owner
{
public:
    bool editable = true;
    bool changeable = true;
    bool storeSucceeds = true;
    bool storedCard = true;
    bool links = false;
    bool choose = false;
    bool first = true;
    QString title;
    QString detail;
    QWidget *window = nullptr;
    bool judgeClicks = false; // answerClick says a click was judged
    QStringList calls;
    QStringList stored;

    bool textEditable() const override { return editable; }
    bool textChangeable() const override { return changeable; }
    bool storeText(const QString &rtf) override
    {
        stored << rtf;
        return storeSucceeds;
    }
    bool escDropsEdits() const override { return storedCard; }
    bool marksCardLinks() const override { return links; }
    QString ownTitle() const override { return title; }
    bool chooseAnswerMode() const override { return choose; }
    bool firstSide() const override { return first; }
    QString answerDetail() const override { return detail; }
    void formatBarToggled() override { calls << QStringLiteral("toggled"); }
    void formatBarRaised() override { calls << QStringLiteral("raised"); }
    void reportToRibbon(const QString &id, const QString &caption, qint16 state) override
    {
        calls << QStringLiteral("ribbon %1|%2|%3").arg(id, caption).arg(state);
    }
    void giveFocusBack() override { calls << QStringLiteral("focus back"); }
    QWidget *hostWindow() const override { return window; }
    void keyToHost(qint16 keyCode, qint16 shift) override
    {
        calls << QStringLiteral("key %1 %2").arg(keyCode).arg(shift);
    }
    void answerKey(qint16 &keyAscii) override { calls << QStringLiteral("answer key %1").arg(keyAscii); }
    bool answerClick() override
    {
        calls << QStringLiteral("answer click");
        return judgeClicks;
    }
    void wordClick() override { calls << QStringLiteral("word click"); }
    void afterReadMenu() override { calls << QStringLiteral("after menu"); }

    QStringList callsOf(const QString &prefix) const
    {
        QStringList found;
        for (const QString &c : calls) {
            if (c.startsWith(prefix))
                found << c;
        }
        return found;
    }
};

// A view holding one editor, as the card view holds it.
struct Pane
{
    FakeOwner owner; // outlives the view and the editor it owns
    QWidget view;
    CardTextEditor *editor;
    RichTextBox *box;

    Pane() : editor(new CardTextEditor(&view, owner)), box(editor->RTB)
    {
        editor->buildFormatBar();
        view.resize(500, 300);
        box->setGeometry(0, 60, 500, 240);
    }
    ~Pane() { editor->close(); }

    void select(int from, int length)
    {
        box->setSelStart(from);
        box->setSelLength(length);
    }
};

inline QString rtfOf(const QString &body)
{
    return QStringLiteral("{\\rtf1\\ansi ") + body + QLatin1Char('}');
}
