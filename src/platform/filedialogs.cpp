#include "filedialogs.h"

#include "prompt.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

namespace {
std::function<QString(const QString &)> &nameTranslator()
{
    static std::function<QString(const QString &)> translator;
    return translator;
}
} // namespace

void FileDialogs::setNameTranslator(std::function<QString(const QString &name)> translator)
{
    nameTranslator() = std::move(translator);
}

QString FileDialogs::qtFilter(const QString &filter)
{
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i);
        name.remove(trailingPatterns);
        if (nameTranslator())
            name = nameTranslator()(name);
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << name + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString FileDialogs::askOpen(QWidget *parent, const QString &filter, const QString &startFolder)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::OpenFile, startFolder, QString(), 0, filter}, &answer))
        return answer.toString();
    return QFileDialog::getOpenFileName(parent, QString(), startFolder, qtFilter(filter));
}

QString FileDialogs::askSave(QWidget *parent, const QString &filter, const QString &proposedName,
                             const QString &defaultSuffix)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::SaveFile, proposedName, QString(), 0, filter}, &answer))
        return answer.toString();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(qtFilter(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
