#include "importentry.h"

#include "backupfileimport.h"
#include "setfileimport.h"

#include "core/appstate.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/languagetext.h"
#include "platform/filedialogs.h"
#include "platform/pathutils.h"

#include <QFileInfo>

void ImportEntry::ImportSetFile(QString &path)
{
    if (path.isEmpty()) {
        const QString start = appState().ImportStartFolder;
        path = FileDialogs::askOpen(FrmMain::instance(), QLatin1String(Filter),
                                    QFileInfo(start).isDir() ? start : QString());
        if (path.isEmpty())
            return;
    }
    const QString extension = GetExtension(path);
    if (extension == QLatin1String(".qdp2")) {
        SetFileImport::ReadSetFileV2(path);
        return;
    }
    if (extension == QLatin1String(".qdt2")) {
        BackupFileImport::ImportBackupFile(path);
        return;
    }
    ShowMsgBox(GetLangText(QStringLiteral("%192%")), 0, QString());
}
