#include "pasterefusal.h"

#include "frmmsgbox.h"
#include "languagetext.h"

#include "platform/pastelimits.h"

#include <QLocale>

namespace {
// A number as the interface language writes it: its digits and its grouping.
QString number(qint64 n)
{
    return interfaceLocale().toString(n);
}

QString megabytes(qint64 bytes)
{
    return number((bytes + PasteLimits::MiB - 1) / PasteLimits::MiB);
}
} // namespace

QString PasteRefusalText(const PastedData::Refusal &refusal)
{
    switch (refusal.kind) {
    case PastedData::Refusal::TextBytes:
        return GetLangText("pastetexttoobig").arg(megabytes(refusal.bound));
    case PastedData::Refusal::PictureBytes:
        return GetLangText("pastepicturetoobig").arg(megabytes(refusal.bound));
    case PastedData::Refusal::PicturePixels:
        return GetLangText("pastepicturepixels")
            .arg(number(refusal.pixels.width()), number(refusal.pixels.height()), number(refusal.bound),
                 number(refusal.side));
    case PastedData::Refusal::PictureUnreadable:
        return GetLangText("pastepictureunreadable");
    case PastedData::Refusal::PictureMemory:
        return GetLangText("pastepicturememory").arg(megabytes(refusal.size), megabytes(refusal.bound));
    case PastedData::Refusal::NoAnswer:
        return GetLangText("pastenoanswer").arg(number(refusal.bound));
    case PastedData::Refusal::Stopped:
        return GetLangText("pastestopped");
    case PastedData::Refusal::BrokenOff:
        return GetLangText("pastebrokenoff");
    case PastedData::Refusal::PictureNoRoom:
        return GetLangText("pastepicturenoroom").arg(megabytes(refusal.bound));
    }
    return QString();
}

void TellRefusedPastes()
{
    PastedData::setRefusalTeller(
        [](const PastedData::Refusal &refusal) { ShowMsgBox(PasteRefusalText(refusal), 0, QString()); });
}
