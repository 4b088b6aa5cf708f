#include "flashcardside.h"

#include "cardsideview.h"
#include "mediastore.h"
#include "sidetext.h"

#include "core/appstate.h"

namespace {
template <typename Fn> void step(Fn &&fn)
{
    try {
        fn();
    } catch (...) {
        // The filler never stops half way: the view always ends visible and focused.
    }
}

// The store's file whatever capitals it was written in; a file that is missing keeps the path its
// name gives, so the side still knows it names one.
QString mediaPath(int setId, MediaStore::Folder folder, const QString &name)
{
    if (name.isEmpty())
        return QString();
    const QString found = MediaStore::findFile(setId, folder, name);
    return found.isEmpty() ? MediaStore::filePath(setId, folder, name) : found;
}
} // namespace

void ShowFlashCardSide(CardSideView &view, const FlashCardSide &side, bool takeFocus)
{
    const int set = side.libraryId != 0 ? side.libraryId : appState().LibraryId();
    QString rtf = side.rtfText;

    step([&] { view.beginFill(); });
    step([&] { view.setQnAns(side.qnAns); });
    if (side.fromRow)
        step([&] { view.knowRowValues(side.testMod, side.flashMod, side.percent, side.flashtype); });
    step([&] { view.setId(side.id); });
    // A missing text file shows an empty side rather than the word "File", one past the bound
    // the words that say so.
    const SideText::Read read = SideText::read(set, side.qnAns, side.guid, rtf);
    const bool tooLarge = read.status == SideText::Status::TooLarge;
    rtf = tooLarge ? SideText::tooLargeText() : read.rtf;
    step([&] { view.setPercent(side.percent != 0 ? side.percent : (side.qnAns == 0 ? -30 : 70)); });
    step([&] { view.setShow(0); });
    step([&] { view.setTitle(side.title); });
    step([&] { view.setImgFiles(side.imgFiles); });
    step([&] { view.setDetail1(side.detail); });
    step([&] { view.setGuid(side.guid); });
    step([&] { view.setTestMod(side.testMod); });
    step([&] { view.setFlashMod(side.flashMod); });
    step([&] { view.setTextTooLarge(tooLarge); });
    step([&] { view.setRTFText(rtf); });
    step([&] { view.setLabel(side.label); });
    step([&] { view.setBoxNumber(side.boxNumber); });
    step([&] { view.setLibraryID(set); });
    step([&] { view.setAudiofilename(mediaPath(set, MediaStore::Audio, side.audio)); });
    step([&] { view.setImageFilename(mediaPath(set, MediaStore::Image, side.image)); });
    step([&] { view.setVideofilename(mediaPath(set, MediaStore::Video, side.video)); });
    step([&] { view.setFlashtype(QString::number(side.flashtype)); });
    step([&] { view.setReadStatus(side.readStatus); });
    // Odd magnitudes reveal; 1 also reads aloud: -1 reveal and read, -3 reveal silently, 0/-2 covered.
    step([&] { view.setShow(2 * (side.silent ? -1 : 0) + (side.reveal ? -1 : 0)); });
    step([&] { view.endFill(); });
    if (takeFocus)
        step([&] { view.SetFocus(); });
}

QString ReadSideRtf(const QString &rtfValue, const QString &guid, const QString &prefix)
{
    if (prefix != QLatin1String("qn") && prefix != QLatin1String("ans"))
        return rtfValue;
    const SideText::Read read =
        SideText::read(appState().LibraryId(), prefix == QLatin1String("qn") ? 0 : 1, guid, rtfValue);
    switch (read.status) {
    case SideText::Status::Read:
        return read.rtf;
    case SideText::Status::TooLarge:
        return SideText::tooLargeText();
    case SideText::Status::Missing:
        break;
    }
    return rtfValue;
}
