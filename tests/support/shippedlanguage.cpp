#include "shippedlanguage.h"

#include "core/appstate.h"
#include "core/languagefile.h"
#include "core/languagetext.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

void useShippedLanguage(const QString &code)
{
    const QString source =
        TestPaths::source() + QStringLiteral("/resources/lang/") + code + QStringLiteral(".txt");
    const QString target =
        appState().DataFolder + QStringLiteral("settings/languages/") + code + QStringLiteral(".dat");
    QDir().mkpath(QFileInfo(target).absolutePath());
    QVERIFY(LanguageFile::write(target, LanguageFile::readSource(source)));
    appState().setLanguageMember(code);
    appState().languageText.clear(); // no text of the language before stays behind
    ApplyLanguage(nullptr, QString());
}
