#include "screenreader.h"

#include "textdirection.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPicture>
#include <QTextDocument>

namespace {
const char *const UnspokenProperty = "unspoken";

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

// A label as the toolkit presents it (a static text, or a graphic when it shows a picture, named
// after its buddy's relation), its texts without the marks.
class SpokenLabel : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit SpokenLabel(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QLabel *label() const { return static_cast<QLabel *>(widget()); }

    QAccessible::Role role() const override
    {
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
        return spokenText(withoutMnemonics(name));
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

    QString imageDescription() const override { return spokenText(label()->toolTip()); }
    QSize imageSize() const override { return label()->pixmap().deviceIndependentSize().toSize(); }
    QPoint imagePosition() const override
    {
        const QRect r = rect();
        const QSize size = imageSize();
        return QPoint(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2);
    }
};

// Nothing to a screen reader: no name, no text, no actions, never shown nor focused.
class Unspoken : public QAccessibleWidget
{
public:
    explicit Unspoken(QWidget *w) : QAccessibleWidget(w, QAccessible::Client) {}

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return QString(); }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void *interface_cast(QAccessible::InterfaceType) override { return nullptr; }
};

QAccessibleInterface *screenReaderFactory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (w->property(UnspokenProperty).toBool())
        return new Unspoken(w);
    if (auto *label = qobject_cast<QLabel *>(w))
        return new SpokenLabel(label);
    return nullptr;
}
} // namespace

void InstallScreenReaderText()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(screenReaderFactory);
}

void hideFromScreenReaders(QWidget *control)
{
    InstallScreenReaderText();
    control->setProperty(UnspokenProperty, true);
    // A text box tells screen readers of its text while it is made: what was made for it then
    // goes, so that the next question finds it hidden.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(control);
    if (made && !dynamic_cast<Unspoken *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
