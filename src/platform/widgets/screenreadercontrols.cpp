// The controls the toolkit presents in a way a screen reader misreads: a label (its marks, its
// picture, a click it answers) and a combo box (its name and its value).
#include "screenreaderparts.h"

#include "textdirection.h"
#include "windowutils.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPicture>
#include <QTextDocument>

#include <algorithm>

using ScreenReaderParts::withoutMnemonics;

namespace ScreenReaderParts {
// A label's mnemonic marks go: "&Name" reads "Name", "&&" one "&".
QString withoutMnemonics(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                out += text.at(++i);
            continue;
        }
        out += text.at(i);
    }
    return out;
}
} // namespace ScreenReaderParts

namespace {
// A label as the toolkit presents it (a static text, or a graphic when it shows a picture, named
// after its buddy's relation), its texts without the marks.
class SpokenLabel : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit SpokenLabel(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QLabel *label() const { return static_cast<QLabel *>(widget()); }

    // A label that answers a click and takes the focus.
    bool pressable() const
    {
        return (label()->focusPolicy() & Qt::TabFocus) &&
               (isPressableLabel(label()) || (label()->testAttribute(Qt::WA_SetCursor) &&
                                              label()->cursor().shape() == Qt::PointingHandCursor));
    }

    QAccessible::Role role() const override
    {
        // It is read as the button it acts as, or as a link where its words are what it says.
        if (pressable())
            return pressedAs(label()) == PressedAs::Link ? QAccessible::Link : QAccessible::Button;
        if (!label()->pixmap().isNull() || !label()->picture().isNull())
            return QAccessible::Graphic;
        if (label()->movie())
            return QAccessible::Animation;
        return QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return spokenText(QAccessibleWidget::text(t));
        QString name = label()->text();
        if (label()->textFormat() == Qt::RichText ||
            (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(name))) {
            QTextDocument doc;
            doc.setHtml(name);
            name = doc.toPlainText();
        }
        name = spokenText(withoutMnemonics(name));
        // A number shown alone (a counter) is read with what it counts, which its tooltip says.
        const QString tip = spokenText(label()->toolTip());
        if (!tip.isEmpty() && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); }))
            return name.isEmpty() ? tip : tip + QStringLiteral(": ") + name;
        return name;
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto rels = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->buddy()) {
            if (QAccessibleInterface *buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
                rels.append({buddy, QAccessible::Labelled});
        }
        return rels;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ImageInterface && role() == QAccessible::Graphic)
            return static_cast<QAccessibleImageInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Its first action, the one a screen reader takes, is the click.
    QStringList actionNames() const override
    {
        return pressable() ? QStringList{pressAction()} + QAccessibleWidget::actionNames()
                           : QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && pressable())
            pressLabel(label());
        else
            QAccessibleWidget::doAction(action);
    }

    QString imageDescription() const override { return spokenText(label()->toolTip()); }
    QSize imageSize() const override { return label()->pixmap().deviceIndependentSize().toSize(); }
    QPoint imagePosition() const override
    {
        const QRect r = rect();
        const QSize size = imageSize();
        return QPoint(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2);
    }
};

// A combo box is named as every other box is, by its own name or its label, with its entry as
// its value: the toolkit names it by its entry under Linux, so a list of sizes was read as "9"
// and a list of languages by the language chosen.
class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return spokenText(box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                                       : box()->currentText());
        return spokenText(QAccessibleWidget::text(t));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }
    // Its list, and the text field of an editable one.
    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && childCount() == 2)
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
};
} // namespace

QAccessibleInterface *ScreenReaderParts::spokenLabel(QLabel *label)
{
    return new SpokenLabel(label);
}

QAccessibleInterface *ScreenReaderParts::namedComboBox(QComboBox *box)
{
    return new NamedComboBox(box);
}
