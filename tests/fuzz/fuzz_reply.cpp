// The replies of the online services: the update check's items, the translation page and the
// splash picture, all as the program reads them.

#include "fuzzsupport.h"

#include "core/startup.h"
#include "core/updatecheck.h"
#include "films/frmtranslate.h"
#include "platform/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const UpdateCheck::Reply reply = UpdateCheck::parseReply(QString::fromUtf8(bytes));
    if (reply.hasUpdateLink)
        UpdateCheck::isWebAddress(reply.updateLink);
    FrmTranslate::parseReply(bytes);
    PictureFromBytes(Startup::unscrambleSplash(bytes));
    return 0;
}
