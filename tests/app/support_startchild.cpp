#include "support_startchild.h"

#include "app/wiring.h"
#include "core/database.h"
#include "core/frmflash.h"
#include "core/frmmain.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/testdatafolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

void playStart(const QString &home)
{
    wireProgram();
    Prompt::setAnswerer([](const Prompt::Question &q) -> QVariant {
        QString text = q.text;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        std::printf("asked %d %s\n", q.buttons, text.toUtf8().constData());
        std::fflush(stdout);
        return q.buttons == 4 ? 7 : 1;
    });
    FrmFlash splash({});
    splash.homeFolder = home;
    splash.programFolder = home + QStringLiteral("/program");
    FrmMain *main = splash.load() == FrmFlash::Outcome::Waiting ? splash.timerStep() : nullptr;
    if (main) {
        QElapsedTimer shown;
        shown.start();
        while (main->hostedClass().isEmpty() && shown.elapsed() < HangGuardMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    std::printf("%s\n", main && !main->hostedClass().isEmpty() ? "window" : "ended");
    std::fflush(stdout);
    std::_Exit(0);
}

bool makeEarlierDatabase(const QString &path)
{
    TestDataFolder data;
    if (!data.isValid())
        return false;
    Database::CloseDB(true);
    return QFile::copy(data.path() + QLatin1String(Database::FileName), path);
}
