// The replies of the online services as the program reads them: the update check's items, the
// translation page and the splash picture's bytes (the picture itself is the picture target's:
// telling a picture's format costs FreeImage milliseconds an input, which would starve this one).

#include "fuzzsupport.h"

#include "core/startup.h"
#include "core/updatecheck.h"
#include "core/valueutils.h"
#include "films/frmtranslate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const UpdateCheck::Reply reply = UpdateCheck::parseReply(QString::fromUtf8(bytes));
    if (reply.hasUpdateLink)
        UpdateCheck::isWebAddress(reply.updateLink);
    // A newer version is told by comparing the reply's with the newest one known.
    if (reply.notUpToDate && reply.hasVersion)
        CompareVersions(reply.version, QStringLiteral("2.0.1"));
    FrmTranslate::parseReply(bytes);
    Startup::unscrambleSplash(bytes);
    return 0;
}
