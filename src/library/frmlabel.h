#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The tags window ("Tags"): the tags of the current set with ticks. In card mode (flashcardid
// above 0) every tick is written to that card at once; in filter mode the window answers the
// ticked tags' ids in ChosenLabelIds. In both modes tags are added, renamed and deleted here.
// Tag ids are whole numbers from the start: a list from outside only ticks the ids it holds.
class FrmLabel : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxRenamedLength = 10;

    // Set before the window is made; both keep their values between uses.
    static inline int flashcardid = 0;
    static inline QString labels; // the ids ticked first in filter mode, joined by ","
    // The answer of filter mode: the ticked ids in list order, or labels after Cancel.
    static inline QString ChosenLabelIds;

    explicit FrmLabel(QWidget *parent = nullptr);

    // Filter mode (card 0) or card mode: shows the window modal for the list and card, and returns
    // the ticked ids, or nothing when it was cancelled (card mode always answers the card's ticks).
    // The cards library's tag chooser.
    static std::optional<QString> choose(const QString &tagList, int cardId, QWidget *parent = nullptr);

    void LoadLabels();
    void CmdAdd_Click();
    void CmdDelete_Click();
    void CmdOK_Click();
    void CmdCancel_Click();
    // The end of a tag's name edit.
    void LstLabel_AfterLabelEdit(QListWidgetItem *item, QString text);
    void updateDeleteButton();
    // The ticked ids in list order, joined by ",".
    QString tickedIds() const;
    QListWidgetItem *item(qint64 tagId) const;

    QLabel *Label1 = nullptr;
    QListWidget *LstLabel = nullptr;
    QPushButton *CmdAdd = nullptr;
    QPushButton *CmdDelete = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;

public slots:
    void reject() override; // the close box answers like Cancel

private:
    void itemChanged(QListWidgetItem *item);
    bool cardMode() const { return m_cardId > 0; }

    int m_cardId = 0;
    bool m_loading = false;
    bool m_answered = false;
};
