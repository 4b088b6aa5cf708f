#include "support/screenshot.h"

#include <QDir>
#include <QTest>
#include <QWidget>

void shot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUENDAL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(200); // the rich text boxes lay themselves out on their own timers
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
