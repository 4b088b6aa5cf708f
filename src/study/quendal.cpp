#include "quendal.h"

#include <QLabel>
#include <QVBoxLayout>

Quendal::Quendal(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("LblLibrary"));
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    SetLbl(QString());
}

void Quendal::SetLbl(const QString &setName, const QString &groupName, const QString &labelNames)
{
    const AppState &s = appState();
    QString name = setName.isEmpty() ? s.LibraryName : setName;
    const QString group = groupName.isEmpty() ? s.ActiveGroupName() : groupName;
    const QString labels = labelNames.isEmpty() ? s.ActiveLabelNames() : labelNames;
    auto shorten = [](const QString &t) { return t.size() >= 6 ? t.left(4) + QStringLiteral("..") : t; };
    if (name.size() > 10)
        name = name.left(7) + QStringLiteral("...");
    QString caption = name;
    if (!group.isEmpty())
        caption += QLatin1Char('[') + shorten(group) + QLatin1Char(']');
    if (!labels.isEmpty())
        caption += QLatin1Char('{') + shorten(labels) + QLatin1Char('}');
    m_label->setText(caption);
}

QString Quendal::setLabel() const
{
    return m_label->text();
}
