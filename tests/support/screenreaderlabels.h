#pragma once

#include <QStringList>

class QWidget;

// The texts of the labels that name a control for screen readers (the labels it is labelled by).
QStringList namingLabels(QWidget *control);
