#pragma once

#include "cardview/flashcard.h"
#include "cardview/flashcardhost.h"

#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>

class TestDataFolder;

// A host window for card views that records every call the views make. Members a real host may
// lack are offered only when listed in `offered` (all by default); throwing makes the named
// member throw.
class RecordingHost : public QWidget, public FlashCardHost
{
public:
    explicit RecordingHost(QWidget *parent = nullptr);

    QStringList calls;
    QSet<QString> offered{"ClickAnswer", "ClickAnswer2", "DeleteFlashCardPrompt",
                          "labelIDs",    "SetFocus2",    "Ribbon"};
    QString throwing;
    QString labelIds;
    std::optional<bool> fullScreenAnswer; // what fullScreenRequested answers; echoFullScreen: the request
    bool echoFullScreen = false;
    qint16 state = 0;

    void SetIKnow(int flashMod) override;
    void SetFlashMod(int flashMod) override;
    void ShowWord(const QString &text) override;
    qint16 hostWindowState() const override;
    void setHostWindowState(qint16 s) override;
    QWidget *hwnd() const override { return const_cast<RecordingHost *>(this); }
    std::optional<bool> fullScreenRequested(FlashCard &view, bool on) override;

    bool ClickAnswer(const ChooseAnswer::Verdict &verdict) override;
    bool ClickAnswer2(int keyCode, int shift) override;
    bool DeleteFlashCardPrompt() override;
    std::optional<QString> labelIDs() const override;
    bool setLabelIDs(const QString &ids) override;
    bool SetFocus2() override;
    bool RibbonEditButton(const QString &id, const QString &caption, qint16 state) override;

    // The calls whose text starts with prefix.
    QStringList callsOf(const QString &prefix) const;

private:
    bool record(const QString &member, const QString &call) const;
};

// A new data folder with a user and a set, both current, and the media players silenced; returns
// the set's id, 0 when the folder could not be made.
int openCardViewData(std::unique_ptr<TestDataFolder> &data);

// A stored card of the current set and user (side texts as RTF or plain text); returns its id.
int storeCard(const QString &title, const QString &sideA, const QString &sideB = QString(), int flashMod = 1);

// A column of a card's row.
QVariant cardValue(int id, const QString &column);

// A key pressed and released on a widget, carrying the text given (also for scripts that
// QTest::keyClicks cannot type).
void pressKey(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString &text = QString());

// A picture file of the given size in the current set's image folder; returns its bare name.
QString makePicture(const QString &name, int width, int height, const QColor &color);

// The text last handed to the speech program (its temp.txt, trimmed); "<nothing>" when none was.
QString spokenText();
// Forgets what was handed to the speech program.
void forgetSpokenText();
// The main window's player reports into log: "play <file name>" and "stop".
void logMainPlayer(QStringList &log);
