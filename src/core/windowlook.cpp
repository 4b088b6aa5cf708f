#include "windowlook.h"

#include "appstate.h"
#include "platform/widgets/screenreader.h"
#include "platform/widgets/textdirection.h"
#include "platform/widgets/windowutils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QWidget>

namespace {
int px(double twips)
{
    return twipsToPixels(twips);
}

// The entries of a list drawn each in its own direction.
class IsolatedItems : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = isolateDirection(option->text);
    }
};

// A drop-down list whose choice and entries are drawn each in its own direction: the marks that
// keep them so are drawn only, never part of the texts screen readers are given.
class IsolatingComboBox : public QComboBox
{
public:
    explicit IsolatingComboBox(QWidget *parent) : QComboBox(parent)
    {
        setItemDelegate(new IsolatedItems(this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText = isolateDirection(option.currentText);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};
} // namespace

QComboBox *isolatingComboBox(QWidget *parent)
{
    return new IsolatingComboBox(parent);
}

void applyFormBackColor(QWidget *window)
{
    const QColor back = appState().FormBackColor;
    if (!window || !back.isValid())
        return;
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Button, back.lighter(112));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

QFont tahomaFont(double points)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    return font;
}

QPushButton *kitButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFont(tahomaFont(9.75));
    button->resize(px(1335), px(375));
    return button;
}

QPushButton *accessKeyButton(QWidget *parent, const QString &name, const QString &caption)
{
    QPushButton *button = kitButton(parent, name, caption);
    button->setFocusPolicy(Qt::NoFocus);
    hideFromScreenReaders(button);
    return button;
}

QPushButton *kitIconButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &toolTip)
{
    QPushButton *button = kitButton(parent, name, QString());
    button->setIcon(icon);
    nameByToolTip(button, toolTip);
    return button;
}

void fitComboEntries(QComboBox *box, const QStringList &alsoShown, bool listOnly, int widest)
{
    box->view()->setTextElideMode(Qt::ElideNone);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QFontMetrics metrics(box->font());
    int entries = 0;
    for (int i = 0; i < box->count(); ++i)
        entries = std::max(entries, metrics.horizontalAdvance(box->itemText(i)));
    int shown = 0;
    for (const QString &t : alsoShown)
        shown = std::max(shown, metrics.horizontalAdvance(t));
    // The frame and the arrow: what the box adds to its text. A box with no entries yet keeps the
    // width the toolkit gives an empty box, never none.
    const int chrome = box->sizeHint().width() - entries;
    if (listOnly) {
        box->view()->setMinimumWidth(entries + chrome +
                                     box->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(1);
        entries = 0;
    }
    box->setMinimumWidth(std::min(chrome + std::max(entries, shown), widest));
}

void placeTwips(QWidget *control, double left, double top, double width, double height)
{
    if (!control)
        return;
    QRect r(px(left), px(top), px(width), px(height));
    if (QWidget *parent = control->parentWidget())
        r = QStyle::visualRect(parent->layoutDirection(), parent->rect(), r);
    control->setGeometry(r);
}

void setFixedSizeTwips(QWidget *window, int width, int height)
{
    if (window)
        window->setFixedSize(px(width), px(height));
}

QString labelText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QScrollArea *textScrollArea(QWidget *parent, const QString &name, QWidget *label,
                            Qt::ScrollBarPolicy horizontal)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(horizontal);
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(label);
    return area;
}

void centreOnScreen(QWidget *window)
{
    if (!window)
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A window not shown yet takes the size its layout gives it only when shown: it is given
    // that size now, so that it is its middle that stands in the middle.
    window->ensurePolished();
    if (QLayout *layout = window->layout())
        layout->activate();
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    window->move(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2);
}
