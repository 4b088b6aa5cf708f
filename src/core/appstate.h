#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "languagetext.h"

// A window rectangle as stored: left, top, width and height in twips with the window state
// (0 normal, 1 minimised, 2 maximised) in the two low bits of each value.
struct PackedRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Windows-style colour values (red in the low byte) as the settings keep them.
QColor colorFromWin(qint64 value);
qint64 winFromColor(const QColor &color);

// Setting texts as the stores hold them.
bool settingToBool(const QString &value);
qint64 settingToColor(const QString &value); // decimal, or "&h" followed by hex digits
QString settingText(const QVariant &value);  // "True"/"False" for flags, decimal for numbers

// Implemented by a hosted view that shows the set, group and tag label (the study view).
class SetLblTarget
{
public:
    virtual ~SetLblTarget() = default;
    virtual void SetLbl(const QString &setName, const QString &groupName = QString(),
                        const QString &labelNames = QString()) = 0;
};

// The process-wide state: current user and set, the open set's filters, the data folder, and the
// settings read at start-up and at login. Setters that name a stored key write it at once.
class AppState
{
public:
    AppState();
    void reset(); // back to the values of a fresh start (tests)

    // Start-up
    LanguageText languageText;
    QColor FormBackColor;
    QString DataFolder; // ends with "/"
    QList<qint64> ChartColors; // boxes 0..10, then disabled cards
    QString CommandLineMovie;
    QString CommandLineFile;
    QString AppVersion;
    QString NewestVersion;
    QString UniqueId;
    QString LastAds;
    QString SplashForm;
    PackedRect MainWindowRect;
    PackedRect ListWindowRect;
    QString EditImageProgram;

    // Main window
    QStringList FontList;
    QString eqrtf;
    QString OldVersionFolder;
    QString ImportStartFolder;
    QPointer<QWidget> hostedView; // the view the main window hosts ("userctl")

    // Update check, settings dialog, language window
    QString UpdateLink;
    QString AdsLink;
    QString DefaultDelayList;
    QString ChosenLanguage;

    // Current user and set
    int UserId() const { return m_userId; }
    void SetUserId(int id);
    int LibraryId() const { return m_libraryId; }
    void SetLibraryId(int id);
    QString UserName;    // the logged-in user's full name
    QImage UserPicture;  // the logged-in user's picture
    QString LibraryName;
    QImage LibraryPicture; // the open set's picture; null: the views show UserPicture
    int FlashCardPositionPercentH = 50; // split of the stacked card views, per cent
    int FlashCardPositionPercentV = 50; // split of the side-by-side card views, per cent
    int ActiveGroup() const { return m_activeGroup; }
    void SetActiveGroup(int id);
    QString ActiveGroupName() const { return m_activeGroupName; }
    QString ActiveLabel() const { return m_activeLabel; }
    void SetActiveLabel(const QString &list);
    QString ActiveLabelNames() const { return m_activeLabelNames; }

    // Interface language ("en", "fa", "ar"); its setter only updates the stored row.
    QString Language() const { return m_language; }
    void SetLanguage(const QString &code);
    void setLanguageMember(const QString &code);
    bool isRightToLeft() const;

    // Per-user settings (written through SetUserSetting)
    int Theme = 0;
    void SetTheme(int v);
    bool PhraseUnderline = false;
    void SetPhraseUnderline(bool v);
    qint64 PhraseColor = 0;
    void SetPhraseColor(qint64 v);
    qint64 MaxAudioFileSize = 0;
    void SetMaxAudioFileSize(qint64 v);
    qint64 MaxImageFileSize = 0;
    void SetMaxImageFileSize(qint64 v);
    qint64 MaxVideoFileSize = 0;
    void SetMaxVideoFileSize(qint64 v);
    bool SrtEnable = false;
    void SetSrtEnable(bool v);
    QString SrtPath;
    void SetSrtPath(const QString &v);
    int Lang = 0;
    void SetLang(int v);
    qint64 LastColor = 0;
    void SetLastColor(qint64 v);
    qint64 HighlightColor = 0;
    void SetHighlightColor(qint64 v);
    bool TextToSpeechA = false;
    void SetTextToSpeechA(bool v);
    bool TextToSpeechB = false;
    void SetTextToSpeechB(bool v);
    bool StarWords = false;
    void SetStarWords(bool v);
    QString TranslateFrom;
    void SetTranslateFrom(const QString &v);
    QString TranslateTo;
    void SetTranslateTo(const QString &v);
    QString WiktionaryLanguage;
    void SetWiktionaryLanguage(const QString &v);
    int TranslateLeft = 0, TranslateTop = 0, TranslateWidth = 0, TranslateHeight = 0;
    void SetTranslateLeft(int v);
    void SetTranslateTop(int v);
    void SetTranslateWidth(int v);
    void SetTranslateHeight(int v);
    int GroupLeft = 0, GroupTop = 0, GroupWidth = 0, GroupHeight = 0;
    void SetGroupLeft(int v);
    void SetGroupTop(int v);
    void SetGroupWidth(int v);
    void SetGroupHeight(int v);

    // Per-set settings
    int AskTestMod = 0;
    void SetAskTestMod(int v);
    int TestOrder = 0;
    void SetTestOrder(int v);
    int FlashCardPosition = 0;
    void SetFlashCardPosition(int v);
    QString LibraryDetail;
    void SetLibraryDetail(const QString &text);

    // Global values
    void SetEditImageProgram(const QString &program);

private:
    void callSetLbl();

    int m_userId = 0;
    int m_libraryId = 0;
    int m_activeGroup = 0;
    QString m_activeGroupName;
    QString m_activeLabel;
    QString m_activeLabelNames;
    QString m_language;
};

AppState &appState();

// Bits of AskTestMod and the test orders.
enum AskTestModBits { AskSideB = 1, TestChooseBest = 2, TestFillBlank = 4, TestImage = 8 };
enum TestOrders { OrderBoxDescending = 0, OrderBoxAscending = 1, OrderGroup = 2, OrderGroupBoxDescending = 3 };
