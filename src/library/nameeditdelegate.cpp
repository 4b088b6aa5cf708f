#include "nameeditdelegate.h"

#include "core/languagetext.h"
#include "platform/widgets/textdirection.h"

#include <QLineEdit>
#include <QTimer>

#include <algorithm>

NameEditDelegate::NameEditDelegate(const char *nameKey, Renamed renamed, QObject *parent)
    : QStyledItemDelegate(parent), m_nameKey(nameKey), m_renamed(std::move(renamed))
{}

QWidget *NameEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(QStringLiteral("NameEditor"));
    line->setAccessibleName(GetLangText(m_nameKey));
    line->setFrame(true);
    line->setAutoFillBackground(true); // the base colour, not the selected item's
    line->setAlignment(Qt::AlignCenter);
    return line;
}

void NameEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // As wide as the item and as high as a framed box needs, centred on the name's line.
    QRect r = editor->geometry();
    const int height = std::max(r.height(), editor->sizeHint().height());
    r.setTop(r.center().y() - height / 2);
    r.setHeight(height);
    r.setLeft(std::min(r.left(), option.rect.left()));
    r.setRight(std::max(r.right(), option.rect.right()));
    editor->setGeometry(r);
}

void NameEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const QString full = index.data(FullNameRole).toString();
        line->setText(full.isEmpty() ? index.data(Qt::DisplayRole).toString() : full);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void NameEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !m_renamed)
        return;
    // The view may refill its list; that must wait until the editor has closed.
    const QPersistentModelIndex at(index);
    const QString text = line->text();
    const Renamed renamed = m_renamed;
    QTimer::singleShot(0, this, [renamed, at, text] {
        if (at.isValid())
            renamed(at, text);
    });
}

void NameEditDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = isolateDirection(option->text);
}
