// The side's audio clip from a file or the recorder, and clips put into the side's text.
#include "cardmediacommands.h"

#include "frmrecord.h"

#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "platform/files/writewatch.h"

#include <QFile>
#include <QFileInfo>

void CardMediaCommands::addAudioFromDialog()
{
    const QString path = askMediaFile(QStringLiteral("Audio Files(*.mp3,*.wav)|*.mp3;*.wav"));
    if (!path.isEmpty() && !overSizeLimit(path, appState().MaxAudioFileSize))
        storeSideMedia(MediaStore::AudioClip, path, pickedExtension(path));
    m_side.focusText();
}

bool CardMediaCommands::record()
{
    const QString path = dataFile("temprecord.mp3");
    QFile::remove(path);
    try {
        FrmRecord::recordModal(m_side.mediaWidget(), path);
    } catch (...) {
    }
    return QFileInfo(path).size() > 0;
}

void CardMediaCommands::recordAudio()
{
    if (!m_side.mediumFile(MediaStore::AudioClip).isEmpty())
        return;
    if (record()) {
        MainPlayer::clear();
        const QString path = dataFile("temprecord.mp3");
        if (!overSizeLimit(path, appState().MaxAudioFileSize))
            storeSideMedia(MediaStore::AudioClip, path, QStringLiteral(".mp3"));
    }
}

void CardMediaCommands::insertAudioFile(const QString &fileName)
{
    if (storeDroppedFile(MediaStore::AudioClip, fileName, appState().MaxAudioFileSize, "%196%"))
        m_side.playAudioClip();
}

void CardMediaCommands::insertMarkerClip(const QString &source)
{
    // Markers have two digits: a side holds at most 99 clips, and none is ever overwritten.
    const int n = NextMarkerNumber(m_side.plainText());
    if (n > 99)
        return;
    const QString name = MediaStore::markerClipName(m_side.sideNumber(), m_side.cardGuid(), n);
    if (name.isEmpty() || m_side.setId() <= 0)
        return;
    MediaStore::makeSetFolders(m_side.setId());
    const QString target = MediaStore::filePath(m_side.setId(), MediaStore::Audio, name);
    const WriteWatch watch;
    if (target.isEmpty())
        return;
    if (!CopyMediaFile(source, target)) {
        tellWriteFailure(watch, target);
        return;
    }
    if (!m_side.insertMarkerIntoText(QStringLiteral("<") + (n < 10 ? QStringLiteral("0") : QString()) +
                                     QString::number(n) + QStringLiteral(")")))
        QFile::remove(target);
}

void CardMediaCommands::audioFileIntoText()
{
    const QString path = askMediaFile(QStringLiteral("Audio Files(*.mp3)|*.mp3"));
    if (path.isEmpty())
        return;
    if (!overSizeLimit(path, appState().MaxAudioFileSize))
        insertMarkerClip(path);
    m_side.focusText();
}

void CardMediaCommands::recordIntoText()
{
    if (m_side.cardId() <= 0) {
        tell("%102%");
        return;
    }
    if (record()) {
        MainPlayer::clear();
        const QString path = dataFile("temprecord.mp3");
        if (!overSizeLimit(path, appState().MaxAudioFileSize))
            insertMarkerClip(path);
    }
    m_side.focusText();
}
