#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ACPRibbon;
class QAction;
class QMenu;
class Quendal;
class StudyCommandHost;
class StudyMenus;

// The commands of the study ribbon, dispatched by button id (never by caption, which the language
// file may change), with the menus they pop up. The key sink of the view reaches three of them
// under ids of its own: "key:Insert" (the add-card window for several cards), "key:LogoutUser"
// (Ctrl+U) and "key:LogoutSet" (Ctrl+F).
class StudyCommands : public QObject
{
    Q_OBJECT
public:
    // The commands belong to the host's window and live as long as it.
    explicit StudyCommands(std::unique_ptr<StudyCommandHost> host);
    ~StudyCommands() override;

    StudyCommandHost &host() { return *m_host; }
    StudyMenus &menus() { return *m_menus; }

    // Every id that runs a command, the ribbon's in the order of its buttons first.
    static QStringList commandIds();
    // False for a command whose window the program lacks (it stays a disabled entry point).
    static bool isAvailable(const QString &id);
    // Disables the ribbon's buttons whose window the program lacks; their tooltips say what they
    // will do and that they are not there yet. Call after the ribbon's texts are set.
    static void markUnavailable(ACPRibbon *ribbon);

    // Runs the command of an id; an unknown id, or one whose window is missing, does nothing.
    // True when a command ran.
    bool run(const QString &id);

    // Opens the card list for a key, with the list menu's card ids for "*List"; false when the
    // list could not be shown (the caller tries again) and true when there is no card list.
    bool openCardList(const QString &listKey);

private:
    struct Entry
    {
        const char *id;
        void (StudyCommands::*run)();
        bool (*available)();
    };
    static const QList<Entry> &table();
    static const Entry *find(const QString &id);

    void Add();
    void List();
    void Accent();
    void Print();
    void Player();
    void Help();
    void Report();
    void Excel();
    void ImportQdp();
    void ExportQdp();
    void ExportJar();
    void ExportQdt();
    void ExportMp3();
    void Move();
    void Settings();
    void MoviesFolder();
    void Fonts();
    void Theme();
    void Position();
    void TestMode();
    void Group();
    void Label();
    void LogoutUser();
    void LogoutSet();

    // A ribbon command's menu opens under the command's button, or under the ribbon when the
    // button is not on show (the command came from a key).
    void popupFromRibbon(QMenu *menu, QAction *defaultAction = nullptr);

    std::unique_ptr<StudyCommandHost> m_host;
    StudyMenus *m_menus = nullptr;
    QString m_running; // the command being run
};

// The commands of a study view, made on first use as a child of the view: its ribbon's and key
// sink's dispatch, its menus, and the texts dropped onto its status strip and itself.
StudyCommands &studyCommandsOf(Quendal &view);
