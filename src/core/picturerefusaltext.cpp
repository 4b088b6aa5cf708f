#include "picturerefusaltext.h"

#include "languagetext.h"

#include "platform/pictures/metafile.h"
#include "platform/widgets/textdirection.h"

#include <QDir>
#include <QLocale>

QString PictureRefusalText(PictureRefusal why)
{
    switch (why) {
    case PictureRefusal::None:
        return QString();
    case PictureRefusal::Unreadable:
    case PictureRefusal::Interrupted:
        break;
    case PictureRefusal::NotPicture:
        return GetLangText("picturenotpicture");
    case PictureRefusal::CutShort:
        return GetLangText("picturecutshort");
    case PictureRefusal::TooLarge:
        return GetLangText("picturetoolarge");
    case PictureRefusal::Damaged:
        return GetLangText("picturedamaged");
    case PictureRefusal::TooMuchWork:
        return GetLangText("picturetoomuchwork")
            .arg(interfaceLocale().toString(MetafileReader::MaxWork / 1000000));
    case PictureRefusal::TooManyTexts:
        return GetLangText("picturetoomanytexts")
            .arg(interfaceLocale().toString(MetafileReader::MaxEmfTexts));
    case PictureRefusal::DrawerMissing:
        return GetLangText("picturedrawermissing")
            .arg(isolatePath(QDir::toNativeSeparators(MetafileReader::drawerProgram())));
    }
    return GetLangText("picturenotshown");
}
