#include "frmsrt.h"

#include "srtindex.h"

#include "core/appstate.h"
#include "core/languagetext.h"
#include "core/windowlook.h"
#include "platform/widgets/prompt.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

FrmSrt::FrmSrt(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmSrt"));
    setWindowTitle(QStringLiteral("Video Files Path"));
    if (appState().isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);
    setFont(tahomaFont(9.75));

    // One folder chooser in place of a drive list above a folder list.
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QDir::rootPath());
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        Dir1->hideColumn(column);
    Dir1->header()->hide();
    // The chosen folder comes into view once its parents are listed.
    connect(m_model, &QFileSystemModel::directoryLoaded, Dir1,
            [this] { Dir1->scrollTo(Dir1->currentIndex()); });
    setCurrentFolder(QDir::homePath());

    QStyle *st = style();
    // The arrows point from the folder tree to the list and back, on either side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    CmdAdd = kitIconButton(this, QStringLiteral("CmdAdd"),
                           st->standardIcon(rtl ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight),
                           QStringLiteral("Add folder"));
    CmdDelete = kitIconButton(this, QStringLiteral("CmdDelete"),
                              st->standardIcon(rtl ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft),
                              QStringLiteral("Remove folder"));
    for (QPushButton *b : {CmdAdd, CmdDelete})
        b->setFixedWidth(b->sizeHint().height() * 2);

    Ls1Path = new QListWidget(this);
    Ls1Path->setObjectName(QStringLiteral("Ls1Path"));
    Ls1Path->setLayoutDirection(Qt::LeftToRight); // paths read left to right in any language
    ChkActive = new QCheckBox(QStringLiteral("Active"), this);
    ChkActive->setObjectName(QStringLiteral("ChkActive"));
    ChkActive->setToolTip(QStringLiteral("Enable/Disable Search Videoes"));
    CmdOK = kitButton(this, QStringLiteral("CmdOK"), QStringLiteral("&Ok"));
    CmdCancel = kitButton(this, QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"));
    CmdOK->setDefault(true);

    auto *grid = new QGridLayout(this);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(CmdAdd);
    middle->addWidget(CmdDelete);
    middle->addStretch();
    grid->addWidget(Dir1, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addWidget(Ls1Path, 0, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ChkActive);
    bottom->addStretch();
    bottom->addWidget(CmdOK);
    bottom->addWidget(CmdCancel);
    grid->addLayout(bottom, 1, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(CmdAdd, &QPushButton::clicked, this, &FrmSrt::CmdAdd_Click);
    connect(CmdDelete, &QPushButton::clicked, this, &FrmSrt::CmdDelete_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FrmSrt::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmSrt::reject);

    applyFormBackColor(this);
    m_folders = SrtFolders::split(appState().SrtPath);
    LoadLstPath();
    ApplyLanguage(this, QStringLiteral("FrmSrt"));
    ChkActive->setChecked(appState().SrtEnable);
    setFixedSizeTwips(this, 9000, 4500);
}

void FrmSrt::open(QWidget *parent)
{
    FrmSrt dialog(parent);
    QVariant answer;
    if (Prompt::intercept({Prompt::Modal, QString(), dialog.windowTitle(), 0, QStringLiteral("FrmSrt")},
                          &answer))
        return;
    centreOnScreen(&dialog);
    dialog.exec();
}

QString FrmSrt::currentFolder() const
{
    return m_model->filePath(Dir1->currentIndex());
}

void FrmSrt::setCurrentFolder(const QString &folder)
{
    const QModelIndex index = m_model->index(folder);
    if (!index.isValid())
        return;
    Dir1->setCurrentIndex(index);
    Dir1->scrollTo(index);
}

namespace {

int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

} // namespace

void FrmSrt::LoadLstPath()
{
    const int selected = selectedRow(Ls1Path);
    Ls1Path->clear();
    Ls1Path->addItems(m_folders);
    if (selected >= 0 && selected < Ls1Path->count())
        Ls1Path->setCurrentRow(selected);
}

void FrmSrt::CmdAdd_Click()
{
    ChkActive->setChecked(true);
    const QString folder = currentFolder();
    if (folder.isEmpty() || m_folders.contains(folder, Qt::CaseInsensitive))
        return;
    m_folders << folder;
    LoadLstPath();
}

void FrmSrt::CmdDelete_Click()
{
    const int row = selectedRow(Ls1Path);
    if (row < 0 || row >= m_folders.size())
        return;
    m_folders.removeAt(row);
    LoadLstPath();
    Ls1Path->clearSelection();
}

void FrmSrt::CmdOK_Click()
{
    AppState &s = appState();
    s.SetSrtEnable(ChkActive->isChecked());
    s.SetSrtPath(SrtFolders::join(m_folders));
    accept();
}
