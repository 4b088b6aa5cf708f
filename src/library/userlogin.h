#pragma once

#include <QWidget>

// The user view: who studies. The first view the main window shows.
class UserLogin : public QWidget
{
    Q_OBJECT
public:
    explicit UserLogin(QWidget *parent = nullptr);
};
