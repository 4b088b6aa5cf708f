#include "frmgroup.h"

#include "core/appstate.h"
#include "core/languagetext.h"
#include "core/settingsstore.h"
#include "core/windowlook.h"
#include "ctlesson.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"

#include <QPushButton>
#include <cmath>

namespace {
// The tree, the card list, the Edit button and the OK and Close buttons all stay in sight.
constexpr int MinWidthTwips = 6400;
constexpr int MinHeightTwips = 3600;
} // namespace

FrmGroup::FrmGroup(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmGroup"));
    setWindowTitle(QStringLiteral("Groups"));
    setSizeGripEnabled(true);
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    applyFormBackColor(this);

    CTLesson1 = new CTLesson(this);
    CmdOKey = kitButton(this, QStringLiteral("CmdOKey"), QStringLiteral("&OK"));
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&Close"));
    CmdOKey->setAutoDefault(false);
    CmdOK->setAutoDefault(false);
    connect(CmdOKey, &QPushButton::clicked, this, &FrmGroup::CmdOKey_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FrmGroup::CmdOK_Click);
    connect(CTLesson1, &CTLesson::EventTo, this, [this](int n, const QString &) {
        if (n == 0)
            accept();
    });

    setMinimumSize(twipsToPixels(MinWidthTwips), twipsToPixels(MinHeightTwips));
    resize(twipsToPixels(9600), twipsToPixels(6600));
    const AppState &s = appState();
    if (s.GroupWidth > 100) {
        setGeometry(twipsToPixels(s.GroupLeft), twipsToPixels(s.GroupTop), twipsToPixels(s.GroupWidth),
                    twipsToPixels(s.GroupHeight));
        // The state sits in the low bits of the left position; a negative one never restores it.
        if (s.GroupLeft % 4 == 2)
            setWindowState(Qt::WindowMaximized);
    }
    CTLesson1->setBackColor(s.FormBackColor);
    CTLesson1->Load();
    ApplyLanguage(this, QStringLiteral("FrmGroup"));
}

void FrmGroup::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (isMinimized())
        return;
    const int w = pixelsToTwips(width());
    const int h = pixelsToTwips(height());
    const int lessonHeight = qMax(0, h - pixelsToTwips(CmdOK->height()) - 240);
    placeTwips(CTLesson1, 0, 0, w, lessonHeight);
    const int okLeft = w - 120 - pixelsToTwips(CmdOK->width());
    placeTwips(CmdOK, okLeft, lessonHeight + 120, pixelsToTwips(CmdOK->width()),
               pixelsToTwips(CmdOK->height()));
    placeTwips(CmdOKey, okLeft - pixelsToTwips(CmdOKey->width()) - 60, lessonHeight + 120,
               pixelsToTwips(CmdOKey->width()), pixelsToTwips(CmdOKey->height()));
}

void FrmGroup::CmdOKey_Click()
{
    CTLesson1->MnuSelect_Click();
}

void FrmGroup::CmdOK_Click()
{
    if (CTLesson1->Editable())
        CTLesson1->setEditable(false);
    reject();
}

void FrmGroup::done(int result)
{
    // Every way of closing ends edit mode, so the order of the tree is written.
    if (CTLesson1->Editable())
        CTLesson1->setEditable(false);
    saveGeometry();
    QDialog::done(result);
}

void FrmGroup::saveGeometry()
{
    if (m_saved)
        return;
    m_saved = true;
    const int state = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    const QRect r = state == 0 ? geometry() : normalGeometry();
    AppState &s = appState();
    const double left = pixelsToTwips(r.x());
    s.SetGroupLeft(int(std::floor(left / 4)) * 4 + state);
    s.SetGroupTop(pixelsToTwips(r.y()));
    s.SetGroupWidth(pixelsToTwips(r.width()));
    s.SetGroupHeight(pixelsToTwips(r.height()));
}

int FrmGroup::ask(QWidget *parent, int groupId)
{
    CTLesson::ChosenGroupId = groupId;
    FrmGroup window(parent);
    // A test answers with the group it clicks and takes with OK; no answer closes the window.
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), window.windowTitle(), 0, QStringLiteral("FrmGroup")},
                          &answer)) {
        if (answer.isValid()) {
            if (QTreeWidgetItem *node = window.CTLesson1->node(answer.toLongLong())) {
                window.CTLesson1->TreGroup->setCurrentItem(node);
                window.CmdOKey_Click();
            }
        }
        window.done(QDialog::Rejected);
        return CTLesson::ChosenGroupId;
    }
    window.exec();
    return CTLesson::ChosenGroupId;
}
