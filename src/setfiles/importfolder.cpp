#include "importfolder.h"

#include <QDir>

ImportFolder::ImportFolder() : m_folder(QDir::tempPath(), QLatin1String(Prefix)) {}

void ImportFolder::sweep()
{
    LockedFolder::sweep(QDir::tempPath(), QLatin1String(Prefix));
}
