#include "picturepicker.h"

#include "cardview/frmcapture.h"
#include "core/appstate.h"
#include "platform/files/wholefile.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/refusedpictures.h"
#include "platform/processes/asidework.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/prompt.h"

#include <QDir>
#include <QBuffer>

QString PicturePicker::askFile(QWidget *parent, const QString &title)
{
    const QString filter =
        FileDialogs::qtFilter(QStringLiteral("Pictures|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.webp"));
    QVariant answer;
    if (Prompt::intercept({Prompt::OpenFile, title, title, 0, filter}, &answer))
        return answer.toString();
    return FileDialogs::showOpen(parent, title, QString(), filter);
}

QImage PicturePicker::fromFile(const QString &path)
{
    const std::optional<QImage> picture = AsideWork::read([path] { return RefusedPictures::readFile(path); });
    return picture ? fitted(*picture) : QImage();
}

QImage PicturePicker::fitted(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    const int side = std::min(picture.width(), picture.height());
    const QImage square =
        picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    return square.scaled(Side, Side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

bool PicturePicker::saveBmp(const QImage &picture, const QString &path)
{
    if (picture.isNull())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "BMP") &&
           WholeFile::writeFile(path, bytes);
}

QString PicturePicker::folder()
{
    return appState().DataFolder + QStringLiteral("settings/pic/");
}

QImage PicturePicker::fromScreen(QWidget *view)
{
    QWidget *main = view->window();
    const Qt::WindowStates state = main->windowState();
    main->setWindowState(state | Qt::WindowMinimized);
    const QImage captured = FrmCapture::captureAreaModal(view, Side, Side);
    main->setWindowState(state);
    return captured;
}
