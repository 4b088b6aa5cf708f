#include "settingsstore.h"

#include "appstate.h"
#include "corehooks.h"
#include "database.h"
#include "platform/widgets/windowutils.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSqlQuery>
#include <QWidget>
#include <cmath>

void SetUserSetting(const QString &name, const QVariant &value)
{
    try {
        Database::exec(QStringLiteral("INSERT INTO settings(parametername,parametervalue,userid) VALUES(?,?,?) "
                                      "ON CONFLICT(userid,parametername) DO UPDATE SET parametervalue=excluded.parametervalue"),
                       {name, settingText(value), appState().UserId()});
    } catch (const DbError &) {
    }
}

void SetLibrarySetting(const QString &name, const QString &value, int setId)
{
    Database::OpenDB();
    Database::transact([&] {
        if (setId == 0) {
            if (coreHooks().setLibrarySettingsTag)
                appState().SetLibraryDetail(coreHooks().setLibrarySettingsTag(appState().LibraryDetail));
            setId = appState().LibraryId();
        }
        Database::exec(QStringLiteral("INSERT INTO librarysettings(parametername,parametervalue,libraryid) VALUES(?,?,?) "
                                      "ON CONFLICT(libraryid,parametername) DO UPDATE SET parametervalue=excluded.parametervalue"),
                       {name, value, setId});
    });
}

void SetDataValue(const QString &name, const QVariant &value)
{
    try {
        Database::exec(QStringLiteral("INSERT INTO datavalues(dataname,datavalue) VALUES(?,?) "
                                      "ON CONFLICT(dataname) DO UPDATE SET datavalue=excluded.datavalue"),
                       {name, settingText(value)});
    } catch (const DbError &) {
    }
}

QString GetDataValue(const QString &name, const QString &def)
{
    try {
        const QVariant v = Database::scalar(QStringLiteral("SELECT datavalue FROM datavalues WHERE dataname=?"), {name});
        return v.isValid() ? v.toString() : def;
    } catch (const DbError &) {
        return def;
    }
}

LibraryFilter GetLibraryFilter(int setId)
{
    LibraryFilter f;
    QSqlQuery q = Database::query(
        QStringLiteral("SELECT parametername, parametervalue FROM librarysettings WHERE libraryid=? "
                       "AND parametername IN ('ActiveGroup','Activelabel') ORDER BY rowid"),
        {setId});
    while (q.next()) {
        if (q.value(0).toString().compare(QLatin1String("ActiveGroup"), Qt::CaseInsensitive) == 0)
            f.group = q.value(1).toString().trimmed().toInt();
        else
            f.labels = q.value(1).toString();
    }
    return f;
}

int AddUser(const QString &userName)
{
    Database::OpenDB();
    int id = 0;
    Database::transact([&] {
        id = int(Database::insert(QStringLiteral("INSERT INTO users(username,password) VALUES(?, '')"), {userName}));
        AddDefaultSettings(id);
    });
    return id;
}

void AddDefaultSettings(int userId)
{
    static const char *const rows[][2] = {
        {"theme", "1"},
        {"PhraseUnderline", "true"},
        {"PhraseColor", "&h333333"},
        {"maxaudiofilesize", "10000000"},
        {"maximagefilesize", "1000000"},
        {"maxvideofilesize", "100000000"},
        {"srtenable", "0"},
        {"srtpath", ""},
        {"lang", "1"},
        {"texttospeech", "true"},
    };
    Database::transact([&] {
        for (const auto &row : rows)
            Database::exec(QStringLiteral("INSERT OR IGNORE INTO settings(parametername,parametervalue,userid) VALUES(?,?,?)"),
                           {QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), userId});
    });
}

int AddLibrary(const QString &setName, int userId, const QString &delayList, const QString &detail)
{
    int id = 0;
    Database::transact([&] {
        const QString stored = detail.isEmpty() ? QStringLiteral("<Creator Name=Morvik>") : detail;
        id = int(Database::insert(QStringLiteral("INSERT INTO libraries(userid,libraryname,defaulttestmod,detail) VALUES(?,?,?,?)"),
                                  {userId, setName, delayList, stored}));
        if (!detail.isEmpty() && coreHooks().applyLibrarySettingsTag)
            coreHooks().applyLibrarySettingsTag(detail, id);
        AddDefaultLibrarySettings(id);
    });
    return id;
}

void AddDefaultLibrarySettings(int setId)
{
    static const char *const rows[][2] = {{"Add Font 1", ""}, {"Add Font 2", ""}, {"asktestmod", "0"}};
    Database::transact([&] {
        for (const auto &row : rows)
            Database::exec(QStringLiteral("INSERT OR IGNORE INTO librarysettings(libraryid,parametername,parametervalue) VALUES(?,?,?)"),
                           {setId, QString::fromLatin1(row[0]), QString::fromLatin1(row[1])});
    });
}

int packRectValue(int state, double twips)
{
    const int n = int(std::lround(twips));
    return state + (n / 4) * 4; // C++ division truncates toward zero, as the stored values expect
}

int unpackState(int packedValue)
{
    return ((packedValue % 4) + 4) % 4;
}

namespace {
int windowStateCode(const QWidget *w)
{
    if (w->isMinimized())
        return 1;
    if (w->isMaximized() || w->isFullScreen())
        return 2;
    return 0;
}
} // namespace

PackedRect packWindowRect(QWidget *window)
{
    const int state = windowStateCode(window);
    // The rectangle of the normal state, read without leaving the current state.
    const QRect r = (state == 0) ? window->geometry() : window->normalGeometry();
    PackedRect p;
    p.left = packRectValue(state, r.x() * 15.0);
    p.top = packRectValue(state, r.y() * 15.0);
    p.width = packRectValue(state, r.width() * 15.0);
    p.height = packRectValue(state, r.height() * 15.0);
    return p;
}

void applyPackedRect(QWidget *window, const PackedRect &rect, int state)
{
    // The nearest pixel: the state in the low bits moves a value by less than a third of one.
    window->setGeometry(QRect(twipsToPixels(rect.left), twipsToPixels(rect.top), twipsToPixels(rect.width),
                              twipsToPixels(rect.height)));
    switch (state) {
    case 1: window->setWindowState(Qt::WindowMinimized); break;
    case 2: window->setWindowState(Qt::WindowMaximized); break;
    default: window->setWindowState(Qt::WindowNoState); break;
    }
}

void SaveMainWindowRect(QWidget *mainWindow)
{
    const PackedRect p = packWindowRect(mainWindow);
    SetDataValue(QStringLiteral("rectmainleft"), p.left);
    SetDataValue(QStringLiteral("rectmaintop"), p.top);
    SetDataValue(QStringLiteral("rectmainwidth"), p.width);
    SetDataValue(QStringLiteral("rectmainheight"), p.height);
}

void SaveListWindowRect(QWidget *listWindow)
{
    const PackedRect p = packWindowRect(listWindow);
    appState().ListWindowRect = p;
    SetDataValue(QStringLiteral("rectlistleft"), p.left);
    SetDataValue(QStringLiteral("rectlisttop"), p.top);
    SetDataValue(QStringLiteral("rectlistwidth"), p.width);
    SetDataValue(QStringLiteral("rectlistheight"), p.height);
}

void ShowListWindow(QWidget *listWindow, int numHistory)
{
    if (!listWindow)
        return;
    listWindow->show();
    if (listWindow->isMinimized())
        listWindow->setWindowState(Qt::WindowNoState);
    const PackedRect kept = appState().ListWindowRect;
    const PackedRect now = packWindowRect(listWindow);
    if ((now.width == kept.width && now.left == kept.left) || numHistory > 1)
        return;
    if (kept.width != 0) {
        applyPackedRect(listWindow, kept, unpackState(kept.height));
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        listWindow->move(std::abs(s.width() - listWindow->width()) / 2,
                         std::abs(s.height() - listWindow->height()) / 2);
    }
}

bool MakeFolder(const QString &path)
{
    return QDir().mkdir(path);
}

bool ChangeDefaultDelayList(QWidget *parent)
{
    if (!coreHooks().showTestDelays)
        return false;
    AppState &s = appState();
    const QString result = coreHooks().showTestDelays(s.DefaultDelayList, parent);
    if (result.isEmpty())
        return false;
    const QString list = QStringLiteral("Day{") + result + QLatin1Char('}');
    try {
        Database::exec(QStringLiteral("UPDATE libraries SET defaulttestmod=? WHERE id=?"), {list, s.LibraryId()});
    } catch (const DbError &) {
        return false;
    }
    s.DefaultDelayList = list;
    return true;
}
