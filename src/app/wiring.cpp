#include "wiring.h"

#include "cards/detailtags.h"
#include "cards/pronunciationstore.h"
#include "cards/speechclient.h"
#include "core/corehooks.h"
#include "core/dictionarylink.h"
#include "core/formsize.h"
#include "core/frmmain.h"
#include "core/frmmorvikdictionary.h"
#include "core/frmrepair.h"
#include "core/updatecheck.h"
#include "library/library.h"
#include "library/userlogin.h"
#include "platform/shellapp.h"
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
    hooks.setLibrarySettingsTag = SetLibrarySettingsTag;
    hooks.applyLibrarySettingsTag = ApplyLibrarySettingsTag;
    hooks.showRepairWindow = [] {
        auto *repair = new FrmRepair;
        repair->setAttribute(Qt::WA_DeleteOnClose);
        repair->show();
    };
    hooks.startUpdateCheck = [] { UpdateCheck::startFor(FrmMain::instance()); };
    hooks.showLinkWindow = [] { FrmMorvikDictionary::showLinkWindow(); };
    hooks.loadWordList = [] { LoadWordList(); };
    hooks.stopSpeech = [] { EndSpeech(); };
    hooks.hookMainWindow = [](QWidget *mainWindow) {
        if (IsDevelopmentRun())
            return;
        ClampSizeProc(mainWindow);
        HookWindow(mainWindow); // the main window takes link messages under its own title too
    };
    hooks.unhookMainWindow = [](QWidget *mainWindow) { UnhookWindow(mainWindow); };
}
