#include "grouphooks.h"

#include "ctlesson.h"
#include "frmgroup.h"
#include "frmlabel.h"
#include "frmmove.h"
#include "cards/cardselection.h"
#include "core/corehooks.h"
#include "core/frmmain.h"

GroupHooks &groupHooks()
{
    static GroupHooks hooks;
    return hooks;
}

void registerGroupWindows()
{
    CoreHooks &hooks = coreHooks();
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
    SetLabelChooser([](const QString &tagList, int cardId, QWidget *parent) {
        return FrmLabel::choose(tagList, cardId, parent ? parent : FrmMain::instance());
    });
}
