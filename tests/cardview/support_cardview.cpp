#include "support_cardview.h"

#include "cards/flashcardrecord.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cardview/cardvideoplayer.h"
#include "core/appstate.h"
#include "core/database.h"
#include "support/testdatafolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <stdexcept>

RecordingHost::RecordingHost(QWidget *parent) : QWidget(parent)
{
    resize(900, 700);
}

bool RecordingHost::record(const QString &member, const QString &call) const
{
    auto *self = const_cast<RecordingHost *>(this);
    if (member == throwing)
        throw std::runtime_error("host failure");
    self->calls << call;
    return true;
}

void RecordingHost::SetIKnow(int flashMod)
{
    record(QStringLiteral("SetIKnow"), QStringLiteral("SetIKnow %1").arg(flashMod));
}

void RecordingHost::SetFlashMod(int flashMod)
{
    record(QStringLiteral("SetFlashMod"), QStringLiteral("SetFlashMod %1").arg(flashMod));
}

void RecordingHost::ShowWord(const QString &text)
{
    record(QStringLiteral("ShowWord"), QStringLiteral("ShowWord ") + text);
}

qint16 RecordingHost::hostWindowState() const
{
    record(QStringLiteral("windowState"), QStringLiteral("windowState?"));
    return state;
}

void RecordingHost::setHostWindowState(qint16 s)
{
    record(QStringLiteral("windowState"), QStringLiteral("windowState %1").arg(s));
    state = s;
}

std::optional<bool> RecordingHost::fullScreenRequested(FlashCard &, bool on)
{
    record(QStringLiteral("fullScreenRequested"), QStringLiteral("fullScreenRequested %1").arg(on));
    return echoFullScreen ? std::optional<bool>(on) : fullScreenAnswer;
}

bool RecordingHost::ClickAnswer(const ChooseAnswer::Verdict &verdict)
{
    if (!offered.contains(QStringLiteral("ClickAnswer")))
        return false;
    const std::optional<QString> &answer = verdict.rightAnswer;
    return record(QStringLiteral("ClickAnswer"), QStringLiteral("ClickAnswer %1").arg(verdict.right ? 1 : 0) +
                                                     (answer ? QStringLiteral(" ") + *answer : QString()));
}

bool RecordingHost::ClickAnswer2(int keyCode, int shift)
{
    if (!offered.contains(QStringLiteral("ClickAnswer2")))
        return false;
    return record(QStringLiteral("ClickAnswer2"),
                  QStringLiteral("ClickAnswer2 %1 %2").arg(keyCode).arg(shift));
}

bool RecordingHost::DeleteFlashCardPrompt()
{
    if (!offered.contains(QStringLiteral("DeleteFlashCardPrompt")))
        return false;
    return record(QStringLiteral("DeleteFlashCardPrompt"), QStringLiteral("DeleteFlashCardPrompt"));
}

std::optional<QString> RecordingHost::labelIDs() const
{
    if (!offered.contains(QStringLiteral("labelIDs")))
        return std::nullopt;
    record(QStringLiteral("labelIDs"), QStringLiteral("labelIDs?"));
    return labelIds;
}

bool RecordingHost::setLabelIDs(const QString &ids)
{
    if (!offered.contains(QStringLiteral("labelIDs")))
        return false;
    labelIds = ids;
    return record(QStringLiteral("labelIDs"), QStringLiteral("labelIDs ") + ids);
}

bool RecordingHost::SetFocus2()
{
    if (!offered.contains(QStringLiteral("SetFocus2")))
        return false;
    return record(QStringLiteral("SetFocus2"), QStringLiteral("SetFocus2"));
}

bool RecordingHost::RibbonEditButton(const QString &id, const QString &caption, qint16 s)
{
    if (!offered.contains(QStringLiteral("Ribbon")))
        return false;
    return record(QStringLiteral("Ribbon"), QStringLiteral("EditButton %1|%2|%3").arg(id, caption).arg(s));
}

QStringList RecordingHost::callsOf(const QString &prefix) const
{
    QStringList out;
    for (const QString &c : calls) {
        if (c.startsWith(prefix))
            out << c;
    }
    return out;
}

int openCardViewData(std::unique_ptr<TestDataFolder> &data)
{
    data = std::make_unique<TestDataFolder>();
    if (!data->isValid())
        return 0;
    MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
    CardVideoPlayer::setObserver([](CardVideoPlayer *, CardVideoPlayer::Action, const QString &) {});
    return data->addUserAndSet();
}

int storeCard(const QString &title, const QString &sideA, const QString &sideB, int flashMod)
{
    FlashCardRecord c;
    c.libraryid = appState().LibraryId();
    c.userid = appState().UserId();
    c.title = title;
    c.qnrtext = sideA;
    c.ansrtext = sideB;
    c.flashmod = flashMod;
    c.boxnumber = 1;
    return c.insert();
}

QVariant cardValue(int id, const QString &column)
{
    return Database::scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM flashcard WHERE id=?"),
                            {id});
}

void pressKey(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

QString makePicture(const QString &name, int width, int height, const QColor &color)
{
    const int set = appState().LibraryId();
    MediaStore::makeSetFolders(set);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    image.save(MediaStore::filePath(set, MediaStore::Image, name));
    return name;
}

namespace {
QString speechFile()
{
    return appState().DataFolder + QStringLiteral("temp.txt");
}
} // namespace

QString spokenText()
{
    QFile f(speechFile());
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<nothing>");
    return QString::fromUtf8(f.readAll()).trimmed();
}

void forgetSpokenText()
{
    QFile::remove(speechFile());
}

void logMainPlayer(QStringList &log)
{
    MainPlayer::setObserver([&log](MainPlayer::Action action, const QString &file) {
        if (action == MainPlayer::Action::Play)
            log << QStringLiteral("play ") + QFileInfo(file).fileName();
        else if (action == MainPlayer::Action::Stop)
            log << QStringLiteral("stop");
    });
}
