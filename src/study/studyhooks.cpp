#include "studyhooks.h"

#include "core/languagetext.h"

StudyHooks &studyHooks()
{
    static StudyHooks hooks;
    return hooks;
}

QString unavailableToolTip(const QString &whatItDoes)
{
    const QString note = GetLangText(QStringLiteral("notyetavailable"));
    return whatItDoes.isEmpty() ? note : whatItDoes + QLatin1Char('\n') + note;
}
