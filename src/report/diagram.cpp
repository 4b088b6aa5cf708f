#include "diagram.h"

#include "core/appstate.h"
#include "chartcolor.h"
#include "core/languagetext.h"
#include "core/windowlook.h"

#include <QEvent>
#include <QPushButton>
#include <QStyle>

namespace {

QPushButton *segment(QWidget *parent, const QString &name, int index, const QColor &back, const QColor &text)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    if (index >= 0)
        b->setProperty("index", index);
    b->setFont(tahomaFont(9.75));
    b->setFocusPolicy(Qt::TabFocus); // the keyboard reads the bar segment by segment
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; "
                                    "padding: 0px; }")
                         .arg(back.name(), text.name(), back.darker(130).name()));
    return b;
}
} // namespace

Diagram::Diagram(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Diagram1"));
    Picture6 = new QWidget(this);
    Picture6->setObjectName(QStringLiteral("Picture6"));
    Picture6->hide();
    for (int i = 0; i <= 10; ++i) {
        // Dark segments take white captions (box 9's near-black too, where black could not be read).
        const bool dark = i == 4 || i == 5 || i == 6 || i == 8 || i == 9 || i == 10;
        CmdBox[size_t(i)] = segment(Picture6, QStringLiteral("CmdBox"), i, chartColor(i),
                                    dark ? QColor(Qt::white) : QColor(Qt::black));
        CmdBox[size_t(i)]->setToolTip(boxName(i));
        CmdBox[size_t(i)]->hide();
    }
    CmdDisabled = segment(Picture6, QStringLiteral("CmdDisabled"), -1, chartColor(11), QColor(Qt::black));
    CmdDisabled->setToolTip(GetLangText(QStringLiteral("%283%")));
}

void Diagram::setvalues(const QString &name, int value)
{
    const QString key = name.toLower();
    if (key == QLatin1String("all")) {
        AllCount = value;
        return;
    }
    if (key == QLatin1String("disabled")) {
        DisabledCount = value;
        return;
    }
    bool ok = false;
    const int box = key.toInt(&ok);
    if (ok && box >= 0 && box <= 10)
        BoxCount[size_t(box)] = value;
}

void Diagram::placeSegment(QPushButton *segment, qint64 left, qint64 count)
{
    const qint64 w = width();
    const int x = int(w * left / AllCount);
    const int right = int(w * (left + count) / AllCount);
    segment->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(x, 0, right - x, height())));
    segment->setText(interfaceLocale().toString(count)); // the digits of its box's name
    // The count alone says nothing: the name says whose count it is.
    segment->setAccessibleName(segment->toolTip() + QStringLiteral(": ") + segment->text());
    // A segment too narrow to draw is not there for anyone.
    segment->setVisible(count > 0 && right > x);
}

void Diagram::Update()
{
    Picture6->setGeometry(rect());
    if (AllCount < 1) {
        Picture6->hide();
        return;
    }
    Picture6->show();
    qint64 x = 0;
    for (int i = 10; i >= 0; --i) {
        QPushButton *b = CmdBox[size_t(i)];
        const int n = BoxCount[size_t(i)];
        if (n < 1) {
            b->hide();
            continue;
        }
        placeSegment(b, x, n);
        x += n;
    }
    placeSegment(CmdDisabled, x, qMax(0, DisabledCount));
}

void Diagram::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Update();
}

void Diagram::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        Update();
}
