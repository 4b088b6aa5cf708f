#include "filedialogs.h"

#include "prompt.h"
#include "toolkitlanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QRegularExpression>
#include <QStringList>

namespace {
std::function<QString(const QString &)> &nameTranslator()
{
    static std::function<QString(const QString &)> translator;
    return translator;
}

// The file list's sizes and dates as the interface language writes them: the toolkit writes
// them as the system's language does.
class InterfaceLocaleColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    enum Column { Name, Size, Kind, Modified };

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != Size && index.column() != Modified))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale locale = toolkitLocale();
        if (index.column() == Modified)
            return locale.toString(files->lastModified(source), QLocale::ShortFormat);
        return files->isDir(source) ? QVariant(QString())
                                    : QVariant(locale.formattedDataSize(files->size(source)));
    }
};

// The toolkit's own window, never the desktop's, so that it speaks the interface language.
void speakInterfaceLanguage(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new InterfaceLocaleColumns(&dialog));
    // A folder's path and a filter's patterns read left to right in a right-to-left window too:
    // the path's first "/" would stand at its end and the patterns' brackets would turn.
    for (const char *name : {"lookInCombo", "fileTypeCombo"}) {
        if (auto *box = dialog.findChild<QComboBox *>(QLatin1String(name)))
            box->setLayoutDirection(Qt::LeftToRight);
    }
}
// Shows the file window and waits for its answer; once it closes, the window it was opened over
// takes the activation back where nothing else has it. A desktop may leave no window active
// then: the keys went nowhere, and a screen reader heard of no focused control at all.
int runOver(QFileDialog &dialog)
{
    const int answer = dialog.exec();
    QWidget *opener = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const QWidget *active = QApplication::activeWindow();
    if (opener && opener->isVisible() && !opener->isMinimized() &&
        (!active || active == &dialog || !active->isVisible()))
        opener->activateWindow();
    return answer;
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
    return showOpen(parent, QString(), startFolder, qtFilter(filter));
}

QString FileDialogs::showOpen(QWidget *parent, const QString &title, const QString &startFolder,
                              const QString &qtFilter)
{
    QFileDialog dialog(parent, title, startFolder, qtFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    speakInterfaceLanguage(dialog);
    if (runOver(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString FileDialogs::askSave(QWidget *parent, const QString &filter, const QString &proposedName,
                             const QString &defaultSuffix)
{
    QVariant answer;
    if (Prompt::intercept({Prompt::SaveFile, proposedName, QString(), 0, filter}, &answer))
        return answer.toString();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    speakInterfaceLanguage(dialog);
    dialog.setNameFilter(qtFilter(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposedName);
    if (runOver(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
