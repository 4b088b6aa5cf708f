#include "pasterefusal.h"

#include "frmmsgbox.h"
#include "languagetext.h"

#include "platform/pastelimits.h"

#include <QLocale>

namespace {
QString megabytes(qint64 bytes)
{
    return QString::number((bytes + PasteLimits::MiB - 1) / PasteLimits::MiB);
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
            .arg(refusal.pixels.width())
            .arg(refusal.pixels.height())
            .arg(QLocale(QLocale::English).toString(refusal.bound));
    }
    return QString();
}

void TellRefusedPastes()
{
    PastedData::setRefusalTeller(
        [](const PastedData::Refusal &refusal) { ShowMsgBox(PasteRefusalText(refusal), 0, QString()); });
}
