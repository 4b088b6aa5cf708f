#pragma once

#include <QString>

// What the card filler sets on a card view, one property at a time. The card view implements
// it; a setter may throw (a failing write of a saved card), and the filler then goes on with the
// next property.
class CardSideView
{
public:
    virtual ~CardSideView() = default;

    virtual void setVisible(bool visible) = 0;
    // The filler's first and last steps: the view is out of sight while its properties change.
    virtual void beginFill() { setVisible(false); }
    virtual void endFill() { setVisible(true); }
    virtual void setQnAns(int qnAns) = 0;
    // Before setId, when the side was just made from the card's row: what the row holds.
    virtual void knowRowValues(const QString &testMod, int flashMod, int percent, int sideType) {}
    virtual void setId(int id) = 0;
    virtual void setPercent(int percent) = 0;
    virtual void setShow(int show) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setImgFiles(const QString &imgFiles) = 0;
    virtual void setDetail1(const QString &detail) = 0;
    virtual void setGuid(const QString &guid) = 0;
    virtual void setTestMod(const QString &testMod) = 0;
    virtual void setFlashMod(int flashMod) = 0;
    virtual void setRTFText(const QString &rtf) = 0;
    // Before setRTFText: the side's stored text is past its bound, and what is set instead only
    // says so. Such a text is never edited, lest the words that say so replace the stored side.
    virtual void setTextTooLarge(bool tooLarge) {}
    virtual void setLabel(const QString &label) = 0;
    virtual void setBoxNumber(int boxNumber) = 0;
    virtual void setLibraryID(int setId) = 0;
    virtual void setAudiofilename(const QString &path) = 0;
    virtual void setImageFilename(const QString &path) = 0;
    virtual void setVideofilename(const QString &path) = 0;
    virtual void setFlashtype(const QString &flashtype) = 0; // a number as text
    virtual void setReadStatus(int readStatus) = 0;
    virtual void SetFocus() = 0;
};
