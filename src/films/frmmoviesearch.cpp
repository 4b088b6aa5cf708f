// The library search: the matches of a word in the subtitles and texts of the library, each
// played as a clip of its film or shown as the paragraph of its text.
#include "frmmovie.h"

#include "cards/mainplayer.h"
#include "cards/speechclient.h"
#include "core/appstate.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/waitforprogram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>

void FrmMovie::LoadSRT(const QString &word)
{
    const QString folders = appState().SrtPath;
    if (word.isEmpty() || folders.isEmpty())
        return;
    SrtIndex &index = SrtIndex::shared();
    // A search asked for while the library is being read (events run meanwhile) does not run.
    if (index.isBuilding())
        return;
    if (!index.isBuiltFrom(folders))
        buildIndex(folders);
    MatchList = index.search(word);
    MatchCount = int(MatchList.size());
    CurrentMatch = 0;
    if (MatchCount == 0) {
        ShowMsgBox(GetLangText(QStringLiteral("%214%")), 0, QString());
        return;
    }
    CurrentMatch = 1;
    ShowChunk();
}

void FrmMovie::buildIndex(const QString &folders)
{
    // The windows paint while the library is read, but nothing can be clicked, typed or closed
    // into them: a button of this window could free it, another search could start.
    const WindowsLocked locked;
    m_building = true;
    FrmProgress progress;
    progress.CmdCancel->hide(); // reading the library cannot be stopped half way
    progress.Label1->setText(GetLangText(QStringLiteral("srtindexing")));
    progress.show();
    QElapsedTimer sincePaint;
    SrtIndex::shared().ensureBuilt(folders, [&](int done, int total) {
        const int value = total > 0 ? int(qint64(done) * 100 / total) : 0;
        if (sincePaint.isValid() && value == progress.PValue() && sincePaint.elapsed() < 100)
            return;
        progress.setPValue(value);
        QCoreApplication::processEvents();
        sincePaint.restart();
    });
    m_building = false;
}

QString FrmMovie::matchCounter() const
{
    return QStringLiteral("%1 (%2)").arg(CurrentMatch).arg(MatchCount);
}

void FrmMovie::showCounter()
{
    LblChunk->setText(isolateLeftToRight(matchCounter()));
    LblChunk->show();
    LblChunk1->setText(isolateLeftToRight(matchCounter()));
    layoutControls();
}

void FrmMovie::ShowChunk()
{
    if (CurrentMatch < 1 || CurrentMatch > MatchList.size())
        return;
    const SrtMatch &m = MatchList.at(CurrentMatch - 1);
    showCounter();
    if (m.isSubtitle()) {
        if (m.MoviePath.compare(m_film, Qt::CaseInsensitive) != 0) {
            playFilm(m.MoviePath);
            GetChunk(m.FilePath);
        }
        // A film that still loads plays a moment from its start before the seek takes: that
        // moment is neither seen nor heard.
        hideUntilSought(!seekWhenLoaded(double(m.StartPos) - 1));
        MPlayer->play();
        EndSpeech();
        Timer1.start();
        SetChunk();
        showNameOf(m.MoviePath);
        MainPlayer::stop();
        Picture2->hide();
        m_bandProxy->show();
        Timer3.start();
        Timer5.start();
        layoutControls();
        return;
    }
    MPlayer->stop();
    m_bandProxy->hide();
    Timer1.stop();
    Timer3.stop();
    Timer5.stop();
    RTB->clear();
    showNameOf(m.FilePath);
    Picture2->show();
    layoutControls();
    SrtIndex::loadText(*RTB, m.FilePath);
    // Only the paragraph around the word stays.
    const int start = int(m.StartPos);
    const int end = int(m.EndPos);
    const int length = int(RTB->Text().size());
    if (end < length) {
        RTB->setSelStart(end);
        RTB->setSelLength(length - end);
        RTB->setSelText(QString());
    }
    if (start > 0) {
        RTB->setSelStart(0);
        RTB->setSelLength(start);
        RTB->setSelText(QString());
    }
    markSearchWord();
    RTB->setSelStart(0);
}

void FrmMovie::markSearchWord()
{
    if (SrtSearchWord.isEmpty())
        return;
    int at = 0;
    while ((at = RTB->Find(SrtSearchWord, at, -1, RichTextBox::FindNoHighlight)) >= 0) {
        RTB->setSelStart(at);
        RTB->setSelLength(int(SrtSearchWord.size()));
        RTB->setSelColor(255);
        RTB->setSelBold(true);
        ++at;
    }
}

void FrmMovie::timer1Tick()
{
    if (CurrentMatch < 1 || CurrentMatch > MatchList.size()) {
        Timer1.stop();
        return;
    }
    const SrtMatch &m = MatchList.at(CurrentMatch - 1);
    if (float(position()) > m.EndPos + 1) {
        Timer1.stop();
        MPlayer->pause();
        const double middle = (double(m.StartPos) + double(m.EndPos)) / 2;
        setPosition(middle);
        // The band was emptied when the clip ran past its cue; the resting frame shows it again.
        showCueAt(middle);
    }
}

void FrmMovie::CmdNext_Click()
{
    if (CurrentMatch >= MatchCount) {
        QApplication::beep();
        return;
    }
    ++CurrentMatch;
    ShowChunk();
}

void FrmMovie::CmdBack_Click()
{
    if (CurrentMatch < 2) {
        QApplication::beep();
        return;
    }
    --CurrentMatch;
    ShowChunk();
}
