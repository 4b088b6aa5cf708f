#include "support_authoring.h"

#include "core/appstate.h"
#include "core/languagefile.h"
#include "core/languagetext.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

bool useLanguage(const QString &code)
{
    const QString source =
        QStringLiteral(QUENDAL_SOURCE_DIR "/resources/lang/") + code + QStringLiteral(".txt");
    const QString target =
        appState().DataFolder + QStringLiteral("settings/languages/") + code + QStringLiteral(".dat");
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!LanguageFile::write(target, LanguageFile::readSource(source)))
        return false;
    appState().setLanguageMember(code);
    ApplyLanguage(nullptr, QString());
    return true;
}

void shot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUENDAL_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(200); // the rich text boxes lay themselves out on their own timers
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
