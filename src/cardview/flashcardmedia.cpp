// The card view as its media commands see it, the buttons that open their menus, and the calls
// other windows make on them.
#include "flashcard.h"

#include "cardbutton.h"

#include "cards/mediastore.h"
#include "core/appstate.h"
#include "platform/richtext/richtextbox.h"

#include <QLabel>
#include <QMenu>

class FlashCardMediaSide : public CardMediaSide
{
public:
    explicit FlashCardMediaSide(FlashCard &view) : v(view) {}

    QWidget *mediaWidget() override { return &v; }
    int cardId() const override { return v.m_id; }
    int sideNumber() const override { return v.m_qnAns; }
    int setId() const override { return v.m_libraryId; }
    QString cardGuid() const override { return v.m_guid; }
    bool mediaEditable() const override { return v.Editable() && v.m_libraryId == appState().LibraryId(); }
    int layoutBits() const override { return v.m_sideType; }
    void setLayoutBits(int bits) override { v.setFlashtype(QString::number(bits)); }
    QString mediumFile(int kind) const override
    {
        switch (kind) {
        case MediaStore::Picture:
            return v.m_imageFile;
        case MediaStore::AudioClip:
            return v.m_audioFile;
        default:
            return v.m_videoFile;
        }
    }
    void setMediumFile(int kind, const QString &path) override
    {
        switch (kind) {
        case MediaStore::Picture:
            v.setImageFilename(path);
            break;
        case MediaStore::AudioClip:
            v.setAudiofilename(path);
            break;
        default:
            v.setVideofilename(path);
        }
    }
    QImage shownPicture() const override { return v.m_picture; }
    QString plainText() const override { return v.text(); }

    bool insertPictureIntoText(const QImage &picture, const QByteArray &encoded) override
    {
        // Put in at the caret as a paste would, without going through the clipboard, whose
        // contents stay the user's.
        v.setLocked(false);
        if (v.RTB->Locked())
            return false;
        return v.RTB->insertPicture(picture, encoded) && v.SaveText();
    }

    bool insertMarkerIntoText(const QString &marker) override
    {
        // Read mode shows the text with its link marks: the marker goes into the saved text instead.
        v.setLocked(false);
        const bool lockedBox = v.RTB->Locked();
        v.RTB->setLocked(false);
        v.RTB->setSelText(marker);
        v.RTB->setLocked(lockedBox);
        return v.SaveText();
    }

    QAction *popupMenu(QMenu *menu) override { return v.popupMenu(menu); }
    void focusText() override { v.focusRtb(); }
    void playAudioClip() override
    {
        v.CmdAudio1->setVisible(true);
        v.CmdAudio1_Click();
    }
    void stopVideo() override { v.StopVideo(); }
    void showSaveFailure() override { v.showSaveFailure(); }
    qint16 hostWindowState() const override { return v.hostWindowState(); }
    void setHostWindowState(qint16 state) override { v.setHostWindowState(state); }

private:
    FlashCard &v;
};

void FlashCard::buildMediaMenus()
{
    m_mediaSide = std::make_unique<FlashCardMediaSide>(*this);
    m_media = std::make_unique<CardMediaCommands>(*m_mediaSide);
    CardMediaCommands *media = m_media.get();
    connect(CmdVideo2, &QAbstractButton::clicked, media, &CardMediaCommands::videoMenu);
    connect(CmdVideo1, &CardButton::mouseUp, media, [media](int button) {
        if (button == 2)
            media->deleteVideoMenu();
    });
    m_media->watchDrops({Picture1, Image1, LblTitle, LblAnswer, LblType, PicCover},
                        {m_choices->picture(0), m_choices->picture(1), m_choices->picture(2),
                         m_choices->picture(3), m_choices->picture(4), m_choices->picture(5), LblGroup},
                        PicCover, Image1);
    buildBoxMenu();
}

void FlashCard::prepareImageMenu()
{
    m_media->prepareImageMenu();
}

void FlashCard::prepareAudioMenu()
{
    m_media->prepareAudioMenu();
}

void FlashCard::CmdAddImage_Click()
{
    m_media->imageOptions();
}

void FlashCard::CmdImage2_Click()
{
    m_media->addImage();
}

void FlashCard::CmdAddAudio_Click()
{
    m_media->audioOptions();
}

void FlashCard::CmdImage1_Click()
{
    try {
        setFlashtype(QString::number(m_sideType & TypePicture ? m_sideType - TypePicture
                                                              : (m_sideType + TypePicture) & 5));
    } catch (...) {
    }
    focusRtb();
}

void FlashCard::AddImageFlashcard(const QString &fileName)
{
    m_media->addImageFile(fileName);
}

void FlashCard::InsertImageFile(const QString &fileName)
{
    m_media->insertImageFile(fileName);
}

void FlashCard::InsertAudioFile(const QString &fileName)
{
    m_media->insertAudioFile(fileName);
}

void FlashCard::RecAudioMnu_Click()
{
    m_media->recordAudio();
}

void FlashCard::DropData(const QMimeData *data, bool onCover)
{
    m_media->dropData(data, onCover);
}
