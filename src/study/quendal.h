#pragma once

#include <QWidget>

#include "core/appstate.h"

// The study view: asks the due cards of the open set.
class Quendal : public QWidget, public SetLblTarget
{
    Q_OBJECT
public:
    explicit Quendal(QWidget *parent = nullptr);
    void SetLbl(const QString &setName, const QString &groupName = QString(),
                const QString &labelNames = QString()) override;
    QString setLabel() const;

private:
    class QLabel *m_label = nullptr;
};
