#include "cardformatbar.h"

#include "cardbutton.h"
#include "cardgeometry.h"
#include "cardicons.h"
#include "fontsizetext.h"

#include "core/appstate.h"
#include "core/windowlook.h"
#include "platform/richtext/richtextbox.h"

#include <QComboBox>
#include <QFontInfo>

CardFormatBar::CardFormatBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PicFont"));
    setAutoFillBackground(true);

    // Design places for a first look; the view's layout flows the groups into as many rows as
    // its width needs.
    constexpr int Row1 = 2;
    constexpr int Row2 = 26;
    auto button = [this](const char *name, const char *icon, const QString &tip, int x, int y, int w = Side) {
        auto *b = new CardButton(this, QLatin1String(name), cardIcon(QLatin1String(icon)), tip);
        b->setIconSize(QSize(w >= Side ? 16 : 8, 16));
        b->setGeometry(x, y, w, Side);
        return b;
    };

    CmbFont = new QComboBox(this);
    CmbFont->setObjectName(QStringLiteral("CmbFont"));
    CmbFont->setGeometry(0, Row1, 96, Side);
    CmbFontSize = new QComboBox(this);
    CmbFontSize->setObjectName(QStringLiteral("CmbFontSize"));
    CmbFontSize->setGeometry(98, Row1, 54, Side);
    CmdFormulla = button("CmdFormulla", "formula", QStringLiteral("Formula"), 152, Row1);
    CmdSave = button("CmdSave", "save", QStringLiteral("Save Changes"), 180, Row1);
    CmdCloseFont = button("CmdCloseFont", "close", QStringLiteral("Close"), 202, Row1);

    int x = 0;
    CmdFontLeft = button("CmdFontLeft", "alignleft", QStringLiteral("Align Left"), x, Row2);
    CmdFontCenter = button("CmdFontCenter", "aligncenter", QStringLiteral("Center"), x += Side, Row2);
    CmdFontRight = button("CmdFontRight", "alignright", QStringLiteral("Align Right"), x += Side, Row2);
    CmdFontBold = button("CmdFontBold", "bold", QStringLiteral("Bold"), x += Side + 2, Row2);
    CmdFontItalic = button("CmdFontItalic", "italic", QStringLiteral("Italic"), x += Side, Row2);
    CmdFontUnderline = button("CmdFontUnderline", "underline", QStringLiteral("Underline"), x += Side, Row2);
    CmdLeftDir = button("CmdLeftDir", "ltr", QStringLiteral("Left Direction"), x += Side + 2, Row2);
    CmdRightDir = button("CmdRightDir", "rtl", QStringLiteral("Right Direction"), x += Side, Row2);
    CmdColor = button("CmdColor", "", QString(), x += Side + 2, Row2);
    CmdColor->setText(QStringLiteral("A"));
    CmdColor->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont bold = CmdColor->font();
    bold.setBold(true);
    CmdColor->setFont(bold);
    PicFontColor = new QWidget(this);
    PicFontColor->setObjectName(QStringLiteral("PicFontColor"));
    PicFontColor->setAutoFillBackground(true);
    PicFontColor->setGeometry(x + 3, Row2 + Side - 4, Side - 6, 3);
    CmdCooseColor = button("CmdCooseColor", "more", QStringLiteral("Text Color"), x += Side, Row2, 10);
    CmdHighLight =
        button("CmdHighLight", "highlight", QStringLiteral("HighLight Text(Ctrl+Shift+H)"), x += 12, Row2);
    CmdHighLightColor =
        button("CmdHighLightColor", "more", QStringLiteral("Highlight Color"), x += Side, Row2, 10);
    m_widestRow = x + 10;
    resize(m_widestRow, Row2 + Side);

    for (CardButton *b :
         {CmdFontLeft, CmdFontCenter, CmdFontRight, CmdFontBold, CmdFontItalic, CmdFontUnderline})
        b->setStyle(CardButton::OffStyle);

    // The keyboard reaches every command of the bar with Tab, in the order they stand (the
    // buttons do as every card button does); a click leaves the focus in the text.
    CmbFont->setFocusPolicy(Qt::TabFocus);
    CmbFontSize->setFocusPolicy(Qt::TabFocus);
}

void CardFormatBar::fillFontLists()
{
    if (fontListsFilled())
        return;
    for (int size = 6; size <= 28; ++size)
        CmbFontSize->addItem(QString::number(size));
    CmbFontSize->addItem(QStringLiteral("36"));
    CmbFontSize->addItem(QStringLiteral("72"));
    CmbFont->addItems(appState().FontList);
    // Every name shows whole in the list and, once chosen, in the box, which grows up to the
    // width of the bar's widest row; the bar flows its groups around it.
    fitComboEntries(CmbFont, appState().FontList, true, m_widestRow);
    CmbFont->resize(CmbFont->minimumWidth(), CmbFont->height());
    // Nothing shown until the selection's format is mirrored: the first entry is no reading.
    CmbFontSize->setCurrentIndex(-1);
    CmbFont->setCurrentIndex(-1);
}

bool CardFormatBar::fontListsFilled() const
{
    return CmbFontSize->count() >= 2;
}

void CardFormatBar::mirror(const RichTextBox &box)
{
    const std::optional<int> alignment = box.SelAlignment();
    CmdFontLeft->setStyle(alignment == 0 ? CardButton::OnStyle : CardButton::OffStyle);
    CmdFontCenter->setStyle(alignment == 2 ? CardButton::OnStyle : CardButton::OffStyle);
    CmdFontRight->setStyle(alignment == 1 ? CardButton::OnStyle : CardButton::OffStyle);
    if (const auto size = box.SelFontSize()) {
        const int i = CmbFontSize->findText(fontSizeText(*size));
        if (i >= 0)
            CmbFontSize->setCurrentIndex(i);
    }
    if (const auto name = box.SelFontName()) {
        int i = CmbFont->findText(*name, Qt::MatchFixedString);
        if (i < 0) // a font the system lacks: the one that stands in for it
            i = CmbFont->findText(QFontInfo(QFont(*name)).family(), Qt::MatchFixedString);
        if (i >= 0)
            CmbFont->setCurrentIndex(i);
    }
    CmdFontBold->setStyle(box.SelBold().value_or(false) ? CardButton::OnStyle : CardButton::OffStyle);
    CmdFontItalic->setStyle(box.SelItalic().value_or(false) ? CardButton::OnStyle : CardButton::OffStyle);
    CmdFontUnderline->setStyle(box.SelUnderline().value_or(false) ? CardButton::OnStyle
                                                                  : CardButton::OffStyle);
}

int CardFormatBar::flow(int width)
{
    // The groups: font, size, formula/save/close, alignment, character formats, direction, text
    // colour with its arrow, highlight with its arrow.
    const QList<QList<QWidget *>> groups{
        {CmbFont},
        {CmbFontSize},
        {CmdFormulla, CmdSave, CmdCloseFont},
        {CmdFontLeft, CmdFontCenter, CmdFontRight},
        {CmdFontBold, CmdFontItalic, CmdFontUnderline},
        {CmdLeftDir, CmdRightDir},
        {CmdColor, CmdCooseColor},
        {CmdHighLight, CmdHighLightColor},
    };
    QList<int> widths;
    for (const QList<QWidget *> &group : groups) {
        int groupWidth = 0;
        for (const QWidget *w : group)
            groupWidth += w->width();
        widths << groupWidth;
    }
    const CardGeometry::Flow rows = CardGeometry::flowGroups(widths, width, Side + 4, 6, 2);
    // Right to left every group, the font and size lists with the buttons, flows from the right
    // edge.
    const bool mirrored = isRightToLeft();
    for (int g = 0; g < groups.size(); ++g) {
        QPoint at = rows.origins.at(g);
        for (QWidget *w : groups.at(g)) {
            w->move(mirrored ? width - at.x() - w->width() : at.x(), at.y());
            at.rx() += w->width();
        }
    }
    PicFontColor->move(CmdColor->x() + 3, CmdColor->y() + Side - 4);
    return rows.height;
}

void CardFormatBar::setSwatch(const QColor &color)
{
    // Palettes are costly to change and every loaded side sets the swatch.
    if (color == m_swatch && m_swatch.isValid())
        return;
    m_swatch = color;
    QPalette sp = PicFontColor->palette();
    sp.setColor(QPalette::Window, color);
    PicFontColor->setPalette(sp);
    QPalette cp = CmdColor->palette();
    cp.setColor(QPalette::ButtonText, color);
    CmdColor->setPalette(cp);
}
