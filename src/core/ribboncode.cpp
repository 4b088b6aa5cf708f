#include "ribboncode.h"

#include "appstate.h"
#include "languagetext.h"
#include "ribbonicons.h"
#include "ribbontheme.h"

#include "platform/widgets/acpribbon.h"

void installRibbonCode()
{
    ACPRibbon::ProgramCode code;
    code.ribbonIcon = [](const QString &id, int state) { return GetRibbonIcon(id, state); };
    code.setLang = [](ACPRibbon &ribbon) {
        ApplyLanguage(&ribbon, QStringLiteral("ACPRibbon"));
        ribbon.setLayoutDirection(appState().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    };
    code.applyTheme = [](ACPRibbon &ribbon, int theme) { ApplyRibbonTheme(ribbon, theme); };
    ACPRibbon::setProgramCode(code);
}
