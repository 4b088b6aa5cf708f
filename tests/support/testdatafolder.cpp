#include "testdatafolder.h"

#include "core/appstate.h"
#include "core/database.h"
#include "core/settingsstore.h"

TestDataFolder::TestDataFolder()
{
    Database::CloseDB(true);
    appState().reset();
    appState().DataFolder = path();
    m_open = Database::OpenDB() == 0;
}

TestDataFolder::~TestDataFolder()
{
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
