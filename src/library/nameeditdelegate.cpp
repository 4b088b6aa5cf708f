#include "nameeditdelegate.h"

#include <QLineEdit>
#include <QTimer>

NameEditDelegate::NameEditDelegate(Renamed renamed, QObject *parent)
    : QStyledItemDelegate(parent), m_renamed(std::move(renamed))
{}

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
