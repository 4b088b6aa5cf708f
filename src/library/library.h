#pragma once

#include <QWidget>

// The set view: the user's flashcard sets.
class Library : public QWidget
{
    Q_OBJECT
public:
    explicit Library(QWidget *parent = nullptr);
};
