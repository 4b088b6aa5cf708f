// The word menu: a word picked in the band or the text panel, copied to the dictionary, made into
// a card (with the window's picture or without), translated or spoken.
#include "frmmovie.h"

#include "frmtranslate.h"
#include "wordpick.h"

#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "cardview/capturemodule.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/dictionarylink.h"
#include "core/languagetext.h"
#include "platform/files/pathutils.h"
#include "platform/pictures/picture.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/windowutils.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>

void FrmMovie::pickWord(const QString &word, bool selected, const QString &wholeText, const QPoint &globalPos,
                        bool shortCaption)
{
    pWord = word;
    PronounceWord(word, true);
    CopyMnu->setText((shortCaption ? word.left(10) : word) + GetLangText(QStringLiteral("moviecopy")));
    pSubtitle = wholeText;
    if (!selected && FindLinkWindow(DictionaryTitle))
        CopyMnu->setText(word + QStringLiteral("(Morvik Dictionary)"));
    // The add-card window belongs to the program around the player; a bare player has none.
    const bool canAdd = bool(coreHooks().showAddCard);
    setAvailable(AddMnu, canAdd);
    setAvailable(MnuAddTextOnly, canAdd);
    ShowMnu->popup(globalPos);
}

void FrmMovie::pickInPanel(const QPoint &globalPos)
{
    const bool selected = RTB->SelLength() > 0;
    const QString word = selected ? RTB->SelText() : WordAtCaret(RTB->Text(), RTB->SelStart());
    if (word.isEmpty())
        return;
    pickWord(word, selected, RTB->Text(), globalPos, true);
}

void FrmMovie::CopyMnu_Click()
{
    SendToDictionary(pWord);
}

QString FrmMovie::sideBText() const
{
    return QStringLiteral("\r\n[") + pSubtitle + QStringLiteral("]\r\n{") +
           GetFileNamePart(windowTitle(), true, false, false) + QStringLiteral("}");
}

void FrmMovie::addCard(const QString &picture)
{
    if (!coreHooks().showAddCard)
        return;
    AddCardOpening opening;
    opening.sideA = pWord;
    opening.sideB = sideBText();
    opening.sideBPicture = picture;
    opening.unlockB = true;
    coreHooks().showAddCard(opening);
}

QString FrmMovie::captureFrame()
{
    const QString path = appState().DataFolder + QStringLiteral("tempcap.jpg");
    // An earlier capture must never stand in for this one.
    QFile::remove(path);
    const QRect r = frameGeometry();
    if (!CaptureScreenArea(this, pixelsToTwips(r.x()), pixelsToTwips(r.y()), pixelsToTwips(r.width()),
                           pixelsToTwips(r.height())))
        return QString();
    const QImage picture = PicCapture->pixmap().toImage();
    if (picture.isNull() || !SavePicture(picture, path) || !QFileInfo(path).isFile())
        return QString();
    return path;
}

void FrmMovie::AddMnu_Click()
{
    // The menu leaves the screen first, so that it is not in the picture.
    QTimer::singleShot(300, this, [this] {
        const QString picture = captureFrame();
        MPlayer->pause();
        addCard(picture);
    });
}

void FrmMovie::MnuAddTextOnly_Click()
{
    MPlayer->pause();
    addCard(QString());
}

void FrmMovie::MnuTranslate_Click()
{
    QString text = pWord;
    TranslateText(text.replace(QLatin1String("\r\n"), QLatin1String(" ")), QString(), QString(),
                  QStringLiteral("http"));
}

void FrmMovie::MnuSpeech_Click()
{
    SpeakText(pWord);
}
