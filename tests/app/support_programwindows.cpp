#include "support_programwindows.h"

#include "app/wiring.h"
#include "authoring/frmadd.h"
#include "authoring/frmaddexcel.h"
#include "authoring/frmfontsetting.h"
#include "authoring/frmmsgboxadd.h"
#include "cards/mainplayer.h"
#include "cardview/flashcard.h"
#include "cardview/frmcapture.h"
#include "cardview/frmrecord.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/frmabout.h"
#include "core/frmads.h"
#include "core/frminputbox.h"
#include "core/frmlanguage.h"
#include "core/frmmain.h"
#include "core/frmmsgbox.h"
#include "core/frmprogress.h"
#include "core/frmrepair.h"
#include "core/frmsend.h"
#include "core/frmsettings.h"
#include "core/frmspeechvoice.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "export/frmandroid.h"
#include "export/frmjar.h"
#include "export/frmmp3.h"
#include "films/frmmovie.h"
#include "films/frmsrt.h"
#include "films/frmtranslate.h"
#include "films/srtindex.h"
#include "library/ctlesson.h"
#include "library/frmchangeuser.h"
#include "library/frmchooselibrary.h"
#include "library/frmgroup.h"
#include "library/frmlabel.h"
#include "library/frmlibraryname.h"
#include "library/frmmove.h"
#include "library/frmsetpassword.h"
#include "library/library.h"
#include "library/userlogin.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/acpribbon.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/windowutils.h"
#include "print/frmprintsettings.h"
#include "report/cardlistquery.h"
#include "report/diagram.h"
#include "report/frmchart.h"
#include "report/frmlist.h"
#include "setfiles/frmimportuser.h"
#include "setfiles/frmoldver.h"
#include "study/frmaddnew.h"
#include "study/frmtestdelays.h"
#include "study/quendal.h"
#include "support/hangguard.h"
#include "support/screenshot.h"
#include "support/selectionfixture.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support/testpaths.h"

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

namespace {

// A text file the film player shows as a match of the library search.
QString writeTextMatch(const QString &folder)
{
    const QString path = folder + QStringLiteral("story.txt");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("An apple a day.\r\nKeeps the doctor away.\r\n");
    return path;
}

template <typename W> QWidget *plain()
{
    return new W;
}

} // namespace

QList<WindowCase> programWindows(ProgramWindowsFixture *fx)
{
    QList<WindowCase> list;
    const auto add = [&](const char *name, Opener open, Step afterShown = {}) {
        list.append({QLatin1String(name), std::move(open), std::move(afterShown)});
    };
    add("UserLogin", [] { return new UserLogin; });
    add("Library", [] { return new Library; });
    add(
        "Library renaming", [] { return new Library; },
        [](QWidget *w) {
            // Once the view has listed the sets, F2 on the chosen one opens its name for editing.
            QListWidget *sets = static_cast<Library *>(w)->ListUsers;
            if (!QTest::qWaitFor([sets] { return sets->count() > 0; }, 5000))
                return false;
            sets->setCurrentRow(0);
            sets->setFocus();
            QTest::keyClick(sets, Qt::Key_F2);
            return sets->indexWidget(sets->currentIndex()) != nullptr;
        });
    add("Quendal", [] {
        auto *view = new Quendal;
        appState().hostedView = view;
        view->resize(900, 640);
        // It is as small as the main window that holds it lets it be.
        view->setMinimumSize(twipsToPixels(FrmMain::MinWidthTwips), twipsToPixels(FrmMain::MinHeightTwips));
        return view;
    });
    add("FrmAdd", [] {
        FrmAdd::KeepAddFormOpen = 0;
        return FrmAdd::load();
    });
    add(
        "FrmAddExcel",
        [] {
            // Cells copied in a spreadsheet, taken when the window asks.
            QApplication::clipboard()->setText(QStringLiteral("apple\tsib\npear\tgolabi\n"));
            Prompt::queueAnswers({1});
            return new FrmAddExcel;
        },
        [](QWidget *w) {
            // The rows are read and the first is shown, side A and side B.
            auto *window = static_cast<FrmAddExcel *>(w);
            return QTest::qWaitFor([window] { return window->RowCount() == 2 && !window->RT1->isReadOnly(); },
                                   5000);
        });
    add("FrmFontSetting", plain<FrmFontSetting>);
    add("FrmMsgBoxAdd", plain<FrmMsgBoxAdd>);
    add("FrmCapture", plain<FrmCapture>);
    add("FrmRecord", [fx] { return new FrmRecord(fx->data.path() + QStringLiteral("take.wav")); });
    add("FrmAbout", plain<FrmAbout>);
    add("FrmAds", plain<FrmAds>);
    add("FrmInputBox", [] {
        auto *box = new FrmInputBox;
        box->Label1->setText(GetLangText(QStringLiteral("%52%")));
        return box;
    });
    add("FrmLanguage", plain<FrmLanguage>);
    add("FrmMsgBox", [] {
        auto *box = new FrmMsgBox;
        box->setWindowTitle(QStringLiteral("Quendal"));
        return box;
    });
    add("FrmProgress", plain<FrmProgress>);
    add("FrmRepair", plain<FrmRepair>);
    add("FrmSend", plain<FrmSend>);
    add("FrmSettings", plain<FrmSettings>);
    add("FrmSpeechVoice", plain<FrmSpeechVoice>);
    add("FrmAndroid", [] { return new FrmAndroid; });
    add("FrmJar", plain<FrmJar>);
    add("FrmMP3", [] { return new FrmMP3; });
    add("FrmMovie", [] {
        auto *movie = new FrmMovie;
        movie->resize(640, 480);
        return movie;
    });
    add("FrmMovie text", [fx] {
        auto *movie = new FrmMovie;
        movie->resize(640, 480);
        SrtMatch m;
        m.FilePath = writeTextMatch(fx->data.path());
        m.StartPos = 0;
        m.EndPos = 17;
        movie->MatchList = {m};
        movie->MatchCount = 1;
        movie->CurrentMatch = 1;
        movie->ShowChunk();
        return movie;
    });
    add("FrmSrt", plain<FrmSrt>);
    add("FrmTranslate", plain<FrmTranslate>);
    add("FrmChangeUser", plain<FrmChangeUser>);
    add("FrmChooseLibrary", plain<FrmChooseLibrary>);
    add("FrmGroup", plain<FrmGroup>);
    add("FrmLabel", plain<FrmLabel>);
    add("FrmLibraryName", plain<FrmLibraryName>);
    add("FrmMove", plain<FrmMove>);
    add("FrmSetPassword", plain<FrmSetPassword>);
    add("CTLesson", [] {
        auto *tree = new CTLesson;
        tree->resize(260, 400);
        return tree;
    });
    add("FrmPrintSettings", [] { return new FrmPrintSettings; });
    add("FrmChart", plain<FrmChart>);
    add("FrmList", [] {
        FrmList::open(QStringLiteral("*All"), CardListQuery::DefaultOrder);
        return FrmList::instance();
    });
    add("FrmImportUser", plain<FrmImportUser>);
    add("FrmOldVer", plain<FrmOldVer>);
    add("FrmAddNew", plain<FrmAddNew>);
    add("FrmTestDelays", plain<FrmTestDelays>);
    return list;
}

void ProgramWindowsFixture::fill()
{
    set = data.addUserAndSet();
    const int user = appState().UserId();
    card = SelectionFixture::addCard(set, user, 1, SerialDate::now() - 1);
    SelectionFixture::addCard(set, user, 2, SerialDate::now() + 3);
    group = SelectionFixture::addGroup(set, QStringLiteral("Fruit"), QVariant(), 1);
    SelectionFixture::link(group, card);
}

std::unique_ptr<ProgramWindowsFixture> openProgramWindowsFixture()
{
    auto fx = std::make_unique<ProgramWindowsFixture>();
    if (!fx->data.isValid())
        return nullptr;
    fx->fill();
    MainPlayer::setObserver([](MainPlayer::Action, const QString &) {});
    wireProgram();
    Prompt::setAnswerer([](const Prompt::Question &) -> QVariant { return QVariant(); });
    return fx;
}

QSet<QString> programWindowClasses()
{
    // class X : public Base, in the headers; X::X(...) : Base(parent, Qt::Window ...) in the sources.
    static const QRegularExpression derived(
        QStringLiteral(R"(^class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression ownWindow(
        QStringLiteral(R"((\w+)::\1\([^)]*\)\s*:\s*\w+\([^)]*Qt::(?:Window|Dialog|Tool)\b)"));
    QHash<QString, QString> baseOf;
    QSet<QString> windows{QStringLiteral("QDialog"), QStringLiteral("QMainWindow")};
    QDirIterator it(TestPaths::source() + QStringLiteral("/src"),
                    {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = derived.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            baseOf.insert(match.captured(1), match.captured(2));
        }
        for (auto m = ownWindow.globalMatch(text); m.hasNext();)
            windows.insert(m.next().captured(1));
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (auto b = baseOf.cbegin(); b != baseOf.cend(); ++b) {
            if (windows.contains(b.value()) && !windows.contains(b.key())) {
                windows.insert(b.key());
                grew = true;
            }
        }
    }
    // The toolkit's own, and the classes others derive from, which come with their derived ones.
    windows.remove(QStringLiteral("QDialog"));
    windows.remove(QStringLiteral("QMainWindow"));
    for (const QString &base : baseOf)
        windows.remove(base);
    return windows;
}
