// Pictures captured from the screen, for the side or its text.
#include "cardmediacommands.h"

#include "capturemodule.h"
#include "frmcapture.h"

bool CardMediaCommands::captureScreen()
{
    const qint16 state = m_side.hostWindowState();
    m_side.setHostWindowState(1);
    try {
        FrmCapture::captureModal(m_side.mediaWidget(), 6000, 5000);
    } catch (...) {
        CapturedPicture() = QImage();
    }
    m_side.setHostWindowState(state);
    return !CapturedPicture().isNull();
}

void CardMediaCommands::captureImage()
{
    if (!gate())
        return;
    if (captureScreen())
        storeCapturedPicture();
    m_side.focusText();
}

void CardMediaCommands::captureIntoText()
{
    if (!gate())
        return;
    if (captureScreen()) {
        const QImage picture = CapturedPicture();
        if (himetric(picture.width()) > 11000 || himetric(picture.height()) > 11000) {
            tell("%122%");
            return;
        }
        m_side.insertPictureIntoText(picture, {});
    }
    m_side.focusText();
}
