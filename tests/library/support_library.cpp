#include "support_library.h"

#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/frmmain.h"
#include "library/library.h"
#include "library/userlogin.h"

#include "support/hangguard.h"
#include "support/metafiles.h"

#include <QColor>
#include <QFile>
#include <QIcon>
#include <QListWidgetItem>
#include <QTest>

namespace LibraryTest {

void installViews()
{
    coreHooks() = CoreHooks();
    coreHooks().createView = [](const QString &className, QWidget *parent) -> QWidget * {
        if (className == QLatin1String(FrmMain::UserLoginClass))
            return new UserLogin(parent);
        if (className == QLatin1String(FrmMain::LibraryClass))
            return new Library(parent);
        return new QWidget(parent);
    };
}

void loadMessageTexts()
{
    LanguageText &t = appState().languageText;
    const char *const keys[] = {"%31%",  "%35%",  "%51%",  "%62%",  "%94%",  "%97%",  "%139%",
                                "%147%", "%148%", "%185%", "%194%", "%198%", "%200%", "%208%",
                                "%232%", "%264%", "%265%", "%266%", "%267%", "%276%", "passwordremove"};
    for (const char *key : keys)
        t.setValue(QLatin1String(key), QStringLiteral("text") + QLatin1String(key));
}

bool waitForFirstFill(Library &view)
{
    return QTest::qWaitFor([&view] { return !view.Timer2.isActive(); }, HangGuardMs);
}

int countRows(const QString &table, const QString &condition, int id)
{
    return Database::scalar(
               QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + condition, {id})
        .toInt();
}

QString writePicture(const QString &folder, int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    const QString path = folder + QStringLiteral("picture.png");
    image.save(path, "PNG");
    return path;
}

QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QImage itemPicture(const QListWidgetItem *item, int side)
{
    return item->icon().pixmap(side, side).toImage().convertToFormat(QImage::Format_RGB32);
}

QByteArray colouredMetafile()
{
    return Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100));
}

bool showsColouredMetafile(const QImage &picture, int x, int y, int side)
{
    const QColor left = picture.pixelColor(x + side / 4, y + side / 3);
    const QColor right = picture.pixelColor(x + side * 3 / 4, y + side / 3);
    return left.red() > 200 && left.blue() < 60 && right.blue() > 200 && right.red() < 60;
}

} // namespace LibraryTest
