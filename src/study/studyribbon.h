#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ACPRibbon;

// The study view's ribbon: four tabs, eight categories and 22 command buttons. The view
// dispatches the ribbon's ButtonClick(id, caption) on the id, never on the caption, which the
// language file may change.

struct StudyRibbonButton
{
    QString id;
    QString category;
    QString caption;
    bool more = false; // drop-down mark: the command pops up a menu
    QString toolTip;   // empty: the caption serves
};

// The command buttons in the order they are appended.
const QList<StudyRibbonButton> &studyRibbonButtons();
QStringList studyRibbonCommands();

// Fills a new ribbon for the study view: the program's code in the kit, the user's theme (stored
// back as setStudyTheme does; FormBackColor follows it), the button pictures, the tabs,
// categories and buttons, collapsed to the tab strip, texts in the interface language. The tab
// "Close" (captioned "^") collapses the ribbon; any other tab opens it on that tab. Call it once,
// after the set label is set; then give the view and its button strip FormBackColor. Buttons
// whose window the program lacks are disabled, saying so. A ribbon on the study view also gets
// the view's commands and menus (studyCommandsOf), and text dropped onto it opens the add-card
// window.
void buildStudyRibbon(ACPRibbon *ribbon);

// The study view's theme: a number given as text (its leading number; anything else is 0)
// becomes the user's theme (AppState::Theme) and the ribbon's, which takes 0 for a value outside
// 0..2; the user's settings row "theme" keeps the ribbon's value, and FormBackColor the theme's
// colour. The view then repaints itself, its strips, its card views and its splitter bars with
// FormBackColor.
void setStudyTheme(ACPRibbon *ribbon, const QString &value);
// The next theme, 0 to 1 to 2 to 0, counted from the user's value; as setStudyTheme.
void changeStudyTheme(ACPRibbon *ribbon);
