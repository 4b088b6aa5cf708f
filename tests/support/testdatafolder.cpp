#include "testdatafolder.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/settingsstore.h"
#include "platform/files/wholefile.h"

TestDataFolder::TestDataFolder()
{
    Database::CloseDB(true);
    appState().reset();
    if (!m_dir.isValid()) {
        // No database is made elsewhere ("/" would be the folder's name): the test fails on
        // isValid(), saying why.
        qWarning("no temporary data folder: %s", qPrintable(m_dir.errorString()));
        return;
    }
    appState().DataFolder = path();
    WholeFile::setOwnFolder(path(), {QStringLiteral("data")}); // as the program's start sets it
    m_open = Database::OpenDB() == 0;
}

TestDataFolder::~TestDataFolder()
{
    WholeFile::setOwnFolder(QString());
    Database::CloseDB(true);
    appState().reset();
}

QString TestDataFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

int TestDataFolder::addUserAndSet(const QString &userName, const QString &setName)
{
    const int user = AddUser(userName);
    appState().SetUserId(user);
    const int set = AddLibrary(setName, user, QStringLiteral("Day{0.083,2,4,8,16}"), QString());
    appState().SetLibraryId(set);
    appState().LibraryName = setName;
    return set;
}
