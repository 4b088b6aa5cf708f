#include "wiring.h"

#include "cards/cardselection.h"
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
#include "library/ctlesson.h"
#include "library/frmgroup.h"
#include "library/frmlabel.h"
#include "library/frmmove.h"
#include "library/library.h"
#include "library/libraryhooks.h"
#include "library/userlogin.h"
#include "platform/shellapp.h"
#include "setfiles/importentry.h"
#include "setfiles/setfileexport.h"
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

    hooks.createGroupTree = [](QWidget *parent) -> QWidget * {
        auto *tree = new CTLesson(parent);
        tree->setJustTree(true);
        return tree;
    };
    hooks.chooseGroup = [](QWidget *parent, int groupId) { return FrmGroup::ask(parent, groupId); };
    hooks.moveCards = [](QWidget *parent, const QString &scope, int cardId, const QString &listCardIds) {
        FrmMove::MoveSource = scope;
        FrmMove::MoveFlashcardId = cardId;
        FrmMove::ListCardIds = listCardIds;
        FrmMove::ask(parent);
    };
    SetLabelChooser([](const QString &tagList, int cardId) {
        return FrmLabel::choose(tagList, cardId, FrmMain::instance());
    });

    LibraryHooks &library = libraryHooks();
    library.importSetFile = [](const QString &path) {
        QString chosen = path;
        ImportEntry::ImportSetFile(chosen);
    };
    library.exportSetFile = [](int setId, bool withProgress) {
        SetFileExport::ExportSetFile(setId, withProgress, withProgress);
    };
}
