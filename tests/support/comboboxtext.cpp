#include "comboboxtext.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

bool boxShowsWhole(QComboBox *box, const QString &text)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = true;
    // The label is drawn a pixel in from each side of the field.
    const int room = box->style()
                         ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                         .width() -
                     2;
    return box->fontMetrics().horizontalAdvance(text) <= room;
}

QString entryCutInList(QComboBox *box)
{
    box->showPopup();
    QAbstractItemView *list = box->view();
    // The item's text stands inside the focus frame's margin on each side.
    const int room = list->viewport()->width() -
                     2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    QString cut;
    for (int i = 0; i < box->count() && cut.isEmpty(); ++i) {
        if (list->fontMetrics().horizontalAdvance(box->itemText(i)) > room)
            cut = box->itemText(i);
    }
    box->hidePopup();
    return cut;
}
