#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Edits an item's name in place starting from its full name (the shown text may be shortened)
// and hands the result to the view instead of writing it into the item.
class NameEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int FullNameRole = Qt::UserRole + 1;

    using Renamed = std::function<void(const QModelIndex &index, const QString &text)>;
    NameEditDelegate(Renamed renamed, QObject *parent);

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    Renamed m_renamed;
};
