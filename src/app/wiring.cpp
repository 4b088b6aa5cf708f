#include "wiring.h"

#include "core/corehooks.h"
#include "core/frmmain.h"
#include "library/library.h"
#include "library/userlogin.h"
#include "study/quendal.h"

void wireProgram()
{
    CoreHooks &hooks = coreHooks();
    hooks.createView = [](const QString &className, QWidget *parent) -> QWidget * {
        if (className == QLatin1String(FrmMain::UserLoginClass))
            return new UserLogin(parent);
        if (className == QLatin1String(FrmMain::LibraryClass))
            return new Library(parent);
        if (className == QLatin1String(FrmMain::QuendalClass))
            return new Quendal(parent);
        return nullptr;
    };
}
