// The study view's host calls (what its card views ask of it), its set label, the audio display
// and its small timers.
#include "quendal.h"
#include "studyhooks.h"

#include "cards/mainplayer.h"
#include "cardview/flashcard.h"
#include "core/frmmain.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/windowutils.h"

#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <cmath>

// --- Set label, audio display -------------------------------------------------------------------

void Quendal::SetLbl(const QString &setName, const QString &groupName, const QString &labelNames)
{
    const AppState &s = appState();
    QString name = setName.isEmpty() ? s.LibraryName : setName;
    const QString group = groupName.isEmpty() ? s.ActiveGroupName() : groupName;
    const QString labels = labelNames.isEmpty() ? s.ActiveLabelNames() : labelNames;
    auto shorten = [](const QString &t) { return t.size() >= 6 ? t.left(4) + QStringLiteral("..") : t; };
    // A name of more than 10 characters shows its first 7 and "..." (the tooltip has it whole);
    // where the ribbon lacks the room even for that, it is cut further (placeCounters).
    if (name.size() > 10)
        name = name.left(name.at(6).isHighSurrogate() ? 8 : 7) + QStringLiteral("...");
    m_setName = name;
    m_setFilters.clear();
    if (!group.isEmpty())
        m_setFilters += QLatin1Char('[') + shorten(group) + QLatin1Char(']');
    if (!labels.isEmpty())
        m_setFilters += QLatin1Char('{') + shorten(labels) + QLatin1Char('}');
    placeCounters();
}

QString Quendal::setLabel() const
{
    return Lb1LibraryName->text();
}

QString Quendal::AudioTime(int seconds)
{
    const int h = seconds / 3600;
    const int m = seconds / 60 - 60 * h;
    const int s = seconds % 60;
    QString text;
    if (h > 0)
        text += QString::number(h) + QLatin1Char(':');
    if (m > 0)
        text += QString::number(m) + QLatin1Char(':');
    return text + QString::number(s);
}

void Quendal::TmrAudio_Timer()
{
    QMediaPlayer *player = MainPlayer::current();
    if (!player || player->playbackState() != QMediaPlayer::PlayingState) {
        PicAudio->setVisible(false);
        return;
    }
    PicAudio->setVisible(true);
    const qint64 position = player->position();
    const qint64 duration = player->duration();
    // A clip whose length is not known yet shows no progress.
    const QRect inside = PicAudio->contentsRect();
    const int bar = duration > 0 ? int(double(inside.width()) * double(position) / double(duration)) : 0;
    LblAudio2->setGeometry(audioBarFill(inside.size(), bar, layoutDirection()).translated(inside.topLeft()));
    Lb1Audio->setText(AudioTime(int(std::lround(double(position) / 1000.0))) + QStringLiteral(" (") +
                      AudioTime(int(std::lround(double(duration) / 1000.0))) + QLatin1Char(')'));
}

void Quendal::Lb1Audio_MouseDown(Qt::MouseButton button, int x)
{
    QMediaPlayer *player = MainPlayer::current();
    if (button != Qt::LeftButton || !player || player->playbackState() != QMediaPlayer::PlayingState)
        return;
    if (Lb1Audio->width() > 0)
        player->setPosition(audioSeekPosition(x, Lb1Audio->width(), player->duration(), layoutDirection()));
}

QRect Quendal::audioBarFill(QSize bar, int playedWidth, Qt::LayoutDirection direction)
{
    const int width = std::clamp(playedWidth, 0, bar.width());
    const int left = direction == Qt::RightToLeft ? bar.width() - width : 0;
    return QRect(left, 0, width, bar.height());
}

qint64 Quendal::audioSeekPosition(int x, int width, qint64 duration, Qt::LayoutDirection direction)
{
    if (width <= 0 || duration <= 0)
        return 0;
    const int fromStart = std::clamp(direction == Qt::RightToLeft ? width - x : x, 0, width);
    return qint64(double(fromStart) / double(width) * double(duration));
}

// --- Small timers and the group panel -----------------------------------------------------------

void Quendal::Timer1_Timer()
{
    Timer1.stop();
    resize(width(), height() + twipsToPixels(30));
    if (auto *main = qobject_cast<FrmMain *>(window()))
        main->TmrResize.start();
}

void Quendal::TmrGroup_Timer()
{
    TmrGroup.stop();
    if (CTLesson1)
        QMetaObject::invokeMethod(CTLesson1, "SetPic");
}

void Quendal::TmrNext_Timer()
{
    TmrNext.stop();
    SetNextFlashCard();
}

void Quendal::CTLesson1_EventTo()
{
    if (CTLesson1)
        appState().SetActiveGroup(CTLesson1->property("ChosenGroupId").toInt());
    m_fillAhead->forget();
    catchUp(false); // the counter under the new group
}

// --- Host members -------------------------------------------------------------------------------

void Quendal::SetIKnow(int flashMod)
{
    CmdIKnow->setVisible(!(flashMod & 2));
}

void Quendal::SetFlashMod(int flashMod)
{
    FlashCard2->setVisible(flashMod & 1);
    UserControl_Resize();
}

bool Quendal::CanShowWord() const
{
    return bool(studyHooks().showCardList);
}

void Quendal::ShowWord(const QString &text)
{
    ShowWordKey = text;
    TimShowWord.start();
}

qint16 Quendal::hostWindowState() const
{
    const Qt::WindowStates st = window()->windowState();
    if (st & Qt::WindowMinimized)
        return 1;
    if (st & Qt::WindowMaximized)
        return 2;
    return 0;
}

void Quendal::setHostWindowState(qint16 state)
{
    QWidget *w = window();
    if (state == 1)
        w->showMinimized();
    else if (state == 2)
        w->showMaximized();
    else
        w->showNormal();
}

QWidget *Quendal::hwnd() const
{
    return window();
}

std::optional<bool> Quendal::fullScreenRequested(FlashCard &view, bool on)
{
    m_fillAhead->forget();
    QString response;
    if (m_layout.viewEvent(FlashCard1, FlashCard2, &view, QStringLiteral("fullscreen"),
                           on ? QStringLiteral("True") : QStringLiteral("False"), response))
        TmrResize.start();
    return on;
}

bool Quendal::ClickAnswer(const ChooseAnswer::Verdict &verdict)
{
    m_testAnswer.ClickAnswer(verdict.right ? TestAnswer::Right : TestAnswer::Wrong, verdict.rightAnswer);
    TmrAns.start();
    return true;
}

void Quendal::TmrAns_Timer()
{
    TmrAns.stop();
    switch (m_testAnswer.TmrAns(FlashCard1->id())) {
    case TestAnswer::ClickIKnow:
        CmdIKnow->setVisible(true);
        CmdIKnow_Click();
        // Hidden again while a choose-answer card is on show; a plain card that came next keeps it.
        CmdIKnow->setVisible(!(FlashCard1->flashMod() & FlashCard::ModeChooseAnswer));
        break;
    case TestAnswer::ClickDontKnow:
        cmdDontKnow_Click();
        break;
    case TestAnswer::NoReaction:
        break;
    }
}

bool Quendal::DeleteFlashCardPrompt()
{
    SetNextFlashCard();
    return true;
}

bool Quendal::SetFocus2()
{
    try {
        // With no card on show the focus stands on the line that says so, in sight and read
        // out, and takes the keys that need no card; the key sink lies out of sight.
        const bool noCard = FlashCard1->isHidden();
        Label1->setFocusPolicy(noCard ? Qt::StrongFocus : Qt::NoFocus);
        if (noCard) {
            FlashCard1->setFocusPolicy(Qt::NoFocus);
            FlashCard2->setFocusPolicy(Qt::NoFocus);
            TxtKeyPress->setFocusPolicy(Qt::NoFocus);
            Label1->setFocus();
        } else if (!FlashCard1->Locked()) {
            FlashCard1->setFocusPolicy(Qt::StrongFocus);
            FlashCard1->SetFocus();
            TxtKeyPress->setFocusPolicy(Qt::NoFocus);
        } else if (!FlashCard2->Locked()) {
            FlashCard2->setFocusPolicy(Qt::StrongFocus);
            FlashCard2->SetFocus();
            TxtKeyPress->setFocusPolicy(Qt::NoFocus);
        } else {
            FlashCard1->setFocusPolicy(Qt::NoFocus);
            FlashCard2->setFocusPolicy(Qt::NoFocus);
            TxtKeyPress->setFocusPolicy(Qt::StrongFocus);
            TxtKeyPress->setFocus();
        }
    } catch (...) {
    }
    return true;
}

bool Quendal::RibbonEditButton(const QString &id, const QString &caption, qint16 state)
{
    ACPRibbon1->EditButton(id, caption, state);
    return true;
}
