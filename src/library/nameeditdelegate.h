#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Edits an item's name in place starting from its full name (the shown text may be shortened)
// and hands the result to the view instead of writing it into the item. The editor looks like one
// (a framed box with its caret), so that a key typed into it is not taken for a key of the list;
// the name changes only when the edit is confirmed (Enter, or the focus leaving the box).
class NameEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int FullNameRole = Qt::UserRole + 1;

    using Renamed = std::function<void(const QModelIndex &index, const QString &text)>;
    // nameKey: the interface text that names the editor for screen readers ("Name of the tag").
    NameEditDelegate(const char *nameKey, Renamed renamed, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    // Each name is drawn in its own direction, a shortened Latin one with its dots at its end in a
    // right-to-left list too; the marks that keep it so are drawn only, never part of the item's text.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const char *m_nameKey;
    Renamed m_renamed;
};
