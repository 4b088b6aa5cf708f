#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QFileSystemModel;
class QListWidget;
class QPushButton;
class QTreeView;

// "Video Files Path": the folders of the subtitle and text library, and whether the card view
// offers the search in them. Both settings are written by OK only.
class FrmSrt : public QDialog
{
    Q_OBJECT

public:
    explicit FrmSrt(QWidget *parent = nullptr);

    // Shown modal from the study view's "Movies Folder" command.
    static void open(QWidget *parent);

    // The folder that the add button adds: the one chosen in the folder tree.
    QString currentFolder() const;
    void setCurrentFolder(const QString &folder);
    QStringList folders() const { return m_folders; }

    // Refills the folder list from the working list, keeping the selected row where it can.
    void LoadLstPath();
    void CmdAdd_Click();
    void CmdDelete_Click();
    void CmdOK_Click();

    QTreeView *Dir1 = nullptr;
    QPushButton *CmdAdd = nullptr;
    QPushButton *CmdDelete = nullptr;
    QListWidget *Ls1Path = nullptr;
    QCheckBox *ChkActive = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

private:
    QFileSystemModel *m_model = nullptr;
    QStringList m_folders; // the working list
};
