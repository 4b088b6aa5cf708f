#include "userlogin.h"

#include <QLabel>
#include <QVBoxLayout>

UserLogin::UserLogin(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Users"), this);
    label->setObjectName(QStringLiteral("LblTitle"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
