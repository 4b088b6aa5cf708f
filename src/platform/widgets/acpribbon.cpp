#include "acpribbon.h"

#include <QApplication>

namespace {
ACPRibbon::ProgramCode &programCode()
{
    static ACPRibbon::ProgramCode code;
    return code;
}

QString oneLine(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String(" "));
}
} // namespace

QList<int> ACPRibbon::pictureIds()
{
    QList<int> ids{Barra2, BarraLeft, BarraRight};
    for (int id = Cat_Dlg; id <= Button_right; ++id)
        ids.append(id);
    return ids;
}

void ACPRibbon::setProgramCode(const ProgramCode &code)
{
    programCode() = code;
}

ACPRibbon::ACPRibbon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ACPRibbon1"));
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    const QPalette pal = palette();
    m_colors = {pal.color(QPalette::WindowText), pal.color(QPalette::WindowText),
                pal.color(QPalette::WindowText), pal.color(QPalette::ButtonText),
                pal.color(QPalette::Window),     pal.color(QPalette::WindowText)};
    setFixedHeight(expandedHeight());
    // F10 and a lone Alt reach the ribbon from any control of its window.
    qApp->installEventFilter(this);
}

ACPRibbon::~ACPRibbon() = default;

void ACPRibbon::setImageList(const ImageList *list)
{
    m_imageList = list;
    update();
}

void ACPRibbon::setTheme(int theme)
{
    m_theme = theme < 0 || theme > 2 ? 0 : theme;
    if (programCode().applyTheme)
        programCode().applyTheme(*this, m_theme);
    // The band picture sets the expanded height.
    if (m_expanded && height() != expandedHeight()) {
        setFixedHeight(expandedHeight());
        emit Resize();
    }
    invalidate();
}

void ACPRibbon::setExpanded(bool expanded)
{
    m_expanded = expanded;
    setFixedHeight(expanded ? expandedHeight() : CollapsedHeight);
    setHover({});
    invalidate();
    emit Resize();
}

void ACPRibbon::setButtonCenter(bool centre)
{
    m_buttonCenter = centre;
    invalidate();
}

void ACPRibbon::setColors(const Colors &colors)
{
    m_colors = colors;
    update();
}

void ACPRibbon::setPicture(int pictureId, const QImage &picture)
{
    if (picture.isNull())
        m_pictures.remove(pictureId);
    else
        m_pictures.insert(pictureId, picture);
    update();
}

void ACPRibbon::AddTab(const QString &zID, const QString &zCaption)
{
    if (m_tabs.size() >= MaxTabs)
        return;
    m_tabs.append({zID, oneLine(zCaption), {}, {}});
    if (m_currentTab < 0)
        m_currentTab = 0;
    invalidate();
}

void ACPRibbon::AddCat(const QString &zID, const QString &zTab, const QString &zCaption, bool zDlgButton)
{
    if (m_cats.size() >= MaxCats)
        return;
    Cat c;
    c.id = zID;
    c.tab = zTab;
    c.caption = zCaption;
    c.dialogButton = zDlgButton;
    m_cats.append(c);
    invalidate();
}

void ACPRibbon::AddButton(const QString &zID, const QString &zSubCat, const QString &zCaption,
                          const QString &zPicture, bool zMore, const QString &zToolTip)
{
    Q_UNUSED(zPicture)
    if (m_buttons.size() >= MaxButtons)
        return;
    Button b;
    b.id = zID;
    b.cat = zSubCat;
    b.caption = zCaption;
    b.pictureKey = pictureKeyFor(zID, 0);
    b.more = zMore;
    b.toolTip = oneLine(zToolTip.isEmpty() ? zCaption : zToolTip);
    m_buttons.append(b);
    invalidate();
}

void ACPRibbon::EditButton(const QString &zID, const QString &zCaption, int modePicture)
{
    bool changed = false;
    for (Button &b : m_buttons) {
        if (b.id != zID)
            continue;
        if (!zCaption.isEmpty())
            b.caption = zCaption;
        if (modePicture != -1)
            b.pictureKey = pictureKeyFor(zID, modePicture);
        changed = true;
    }
    if (changed)
        invalidate();
}

void ACPRibbon::Refresh()
{
    invalidate();
    layout();
    repaint();
}

void ACPRibbon::SetLang()
{
    if (programCode().setLang)
        programCode().setLang(*this);
    invalidate();
}

QString ACPRibbon::GetTabC(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).caption : QString();
}

void ACPRibbon::SetTabC(int index, const QString &caption)
{
    if (index >= 0 && index < m_tabs.size())
        m_tabs[index].caption = caption;
}

QString ACPRibbon::GetCatC(int index) const
{
    return index >= 0 && index < m_cats.size() ? m_cats.at(index).caption : QString();
}

void ACPRibbon::SetcatC(int index, const QString &caption)
{
    if (index < 0 || index >= m_cats.size())
        return;
    m_cats[index].caption = caption;
    invalidate();
}

QString ACPRibbon::GetButC(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index).caption : QString();
}

void ACPRibbon::SetButC(int index, const QString &caption)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    m_buttons[index].caption = caption;
    invalidate();
}

QString ACPRibbon::GetButT(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index).toolTip : QString();
}

void ACPRibbon::SetButT(int index, const QString &toolTip)
{
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index].toolTip = toolTip;
}

void ACPRibbon::TabsUpdate()
{
    invalidate();
}

QString ACPRibbon::currentTab() const
{
    return m_currentTab >= 0 ? m_tabs.at(m_currentTab).id : QString();
}

void ACPRibbon::setCurrentTab(const QString &id)
{
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).id == id) {
            m_currentTab = int(i);
            invalidate();
            return;
        }
    }
}

QStringList ACPRibbon::tabIds() const
{
    QStringList ids;
    for (const Tab &t : m_tabs)
        ids.append(t.id);
    return ids;
}

QStringList ACPRibbon::catIds(const QString &tabId) const
{
    QStringList ids;
    for (const Cat &c : m_cats) {
        if (tabId.isEmpty() || c.tab == tabId)
            ids.append(c.id);
    }
    return ids;
}

QStringList ACPRibbon::buttonIds(const QString &catId) const
{
    QStringList ids;
    for (const Button &b : m_buttons) {
        if (catId.isEmpty() || b.cat == catId)
            ids.append(b.id);
    }
    return ids;
}

int ACPRibbon::buttonIndex(const QString &id) const
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i).id == id)
            return int(i);
    }
    return -1;
}

QString ACPRibbon::buttonCategory(const QString &id) const
{
    const int i = buttonIndex(id);
    return i < 0 ? QString() : m_buttons.at(i).cat;
}

QString ACPRibbon::buttonCaption(const QString &id) const
{
    const int i = buttonIndex(id);
    return i < 0 ? QString() : m_buttons.at(i).caption;
}

QString ACPRibbon::buttonToolTip(const QString &id) const
{
    const int i = buttonIndex(id);
    return i < 0 ? QString() : m_buttons.at(i).toolTip;
}

QString ACPRibbon::buttonPictureKey(const QString &id) const
{
    const int i = buttonIndex(id);
    return i < 0 ? QString() : m_buttons.at(i).pictureKey;
}

bool ACPRibbon::buttonMore(const QString &id) const
{
    const int i = buttonIndex(id);
    return i >= 0 && m_buttons.at(i).more;
}

void ACPRibbon::setButtonEnabled(const QString &id, bool enabled)
{
    const int i = buttonIndex(id);
    if (i < 0 || m_buttons.at(i).enabled == enabled)
        return;
    m_buttons[i].enabled = enabled;
    if (!enabled && m_pressed == Hit{Part::Button, i})
        m_pressed = {};
    update();
}

bool ACPRibbon::buttonEnabled(const QString &id) const
{
    const int i = buttonIndex(id);
    return i >= 0 && m_buttons.at(i).enabled;
}

void ACPRibbon::setButtonToolTip(const QString &id, const QString &toolTip)
{
    const int i = buttonIndex(id);
    if (i >= 0)
        m_buttons[i].toolTip = toolTip;
}

QString ACPRibbon::pictureKeyFor(const QString &id, int state) const
{
    if (!programCode().ribbonIcon)
        return QString();
    return QStringLiteral("I") + QString::number(programCode().ribbonIcon(id, state));
}

void ACPRibbon::setTabName(const QString &id, const QString &name)
{
    for (Tab &t : m_tabs) {
        if (t.id == id)
            t.name = name;
    }
}

QString ACPRibbon::tabName(const QString &id) const
{
    for (const Tab &t : m_tabs) {
        if (t.id == id)
            return t.name;
    }
    return QString();
}
