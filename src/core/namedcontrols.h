#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QVariant>

// A control with its name, by which the language file and the tests find it; one of a control
// array carries its index too.
template <typename T> T *named(T *widget, const QString &name, int index = -1)
{
    widget->setObjectName(name);
    if (index >= 0)
        widget->setProperty("index", index);
    return widget;
}

// A named list box; a typed one takes text of its own as well as its choices.
inline QComboBox *namedCombo(QWidget *parent, const QString &name, bool typed, int index = -1)
{
    auto *box = named(new QComboBox(parent), name, index);
    box->setEditable(typed);
    return box;
}

// A named check box, ticked or not.
inline QCheckBox *namedCheck(QWidget *parent, const QString &name, const QString &caption, bool on,
                             int index = -1)
{
    auto *box = named(new QCheckBox(caption, parent), name, index);
    box->setChecked(on);
    return box;
}

// A named label of a form: its text in the form's font, at the start and centred in height.
inline QLabel *namedLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font)
{
    auto *label = named(new QLabel(text, parent), name);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}
