// The side's video clip.
#include "cardmediacommands.h"

#include "flashcard.h"

#include "cards/mediastore.h"
#include "core/appstate.h"

void CardMediaCommands::addVideoFromDialog()
{
    const QString path = askMediaFile(QStringLiteral(
        "Video Files(*.wmv,*.avi,*.mpg,*.mp4,*.mkv,*.dat)|*.wmv;*.avi;*.mpg;*.mp4;*.mkv;*.dat"));
    if (!path.isEmpty() && !overSizeLimit(path, appState().MaxVideoFileSize) &&
        storeSideMedia(MediaStore::VideoClip, path, pickedExtension(path)))
        switchPaneOn(FlashCard::TypeVideo);
    m_side.focusText();
}
