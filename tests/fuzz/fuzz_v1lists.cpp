// The lists of a version-1 installation, users.txt and libs.txt, as the import's window reads them
// from the folder chosen: the input up to its first NUL is the users, the rest the sets.

#include "fuzzsupport.h"

#include "platform/files/pathutils.h"
#include "setfiles/frmoldver.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype nul = input.indexOf('\0');
    const QString folder = Fuzz::emptyFolder();
    if (!Fuzz::writeFile(folder, QStringLiteral("users.txt"), nul < 0 ? input : input.left(nul)) ||
        !Fuzz::writeFile(folder, QStringLiteral("libs.txt"), nul < 0 ? input : input.mid(nul + 1)))
        return 0;
    // One window for the process: making it costs more than reading the lists.
    static FrmOldVer *window = new FrmOldVer;
    window->TxtPath->setText(folder);
    window->SetUsers();
    // Every name offered is one the import may join to the folder's path.
    for (QComboBox *box : {window->CmbUsers, window->CmbLibraries})
        for (int i = 0; i < box->count(); ++i)
            if (!IsBareFileName(box->itemText(i)))
                std::abort();
    return 0;
}
