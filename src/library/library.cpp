#include "library.h"

#include <QLabel>
#include <QVBoxLayout>

Library::Library(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Flashcard sets"), this);
    label->setObjectName(QStringLiteral("LblTitle"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
