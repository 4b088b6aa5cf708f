#include "films/frmmovie.h"
#include "films/frmsrt.h"
#include "films/frmsubtitle.h"
#include "films/srtfile.h"
#include "films/srtindex.h"

#include "core/appstate.h"
#include "core/frmprogress.h"
#include "core/languagetext.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "support/hangguard.h"
#include "support/nonplainfile.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_films.h"

#include <QAudioOutput>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsVideoItem>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTest>

namespace {

// Three cues; the word "cat" stands once in the first, twice in the second and once in the last,
// and once in a note before the first cue.
QByteArray cues(const char *lineEnd)
{
    QByteArray s = "note about the cat\n\n"
                   "1\n00:00:02,000 --> 00:00:04,000\nA cat\n\n"
                   "2\n00:01:02,345 --> 00:01:04,567\nThe cat and the CAT\nsecond line\n\n"
                   "3\n00:02:00,000 --> 00:02:03,500\nLast cat\n";
    return s.replace("\n", lineEnd);
}

QStringList filesOf(const SrtIndex &index)
{
    QStringList files;
    for (const SrtEntry &e : index.entries())
        files << e.FilePath;
    return files;
}

// The interface languages that shipped windows are looked at in.
void addLanguageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

} // namespace

class TstSrtLibrary : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_data->addUserAndSet();
        useShippedLanguage(QStringLiteral("en"));
    }

    void cleanup()
    {
        SrtIndex::shared().clear();
        FrmMovie::SrtSearchWord.clear();
        appState().SrtPath.clear();
        Prompt::setAnswerer({});
        Prompt::clear();
    }

    void storedFolderListKeepsAnyName()
    {
        const QStringList folders{"/films/a|b", "/films/100%", "/films/%7C", "/فیلم‌ها", ""};
        QCOMPARE(SrtFolders::split(SrtFolders::join(folders)), folders);
        QCOMPARE(SrtFolders::join({"/a", "/b"}), QStringLiteral("/a|/b"));
        QCOMPARE(SrtFolders::split(QStringLiteral("/a||/b")), (QStringList{"/a", "", "/b"}));
        QCOMPARE(SrtFolders::split(QString()), QStringList());
    }

    void wholeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("found");
        QTest::newRow("after a longer word") << "there, the end"
                                             << "the" << true;
        QTest::newRow("apostrophe") << "my cat's toy"
                                    << "cat" << true;
        QTest::newRow("digit") << "cat2 is here"
                               << "cat" << true;
        QTest::newRow("brackets") << "a (cat)"
                                  << "cat" << true;
        QTest::newRow("ends the text") << "a cat"
                                       << "cat" << true;
        QTest::newRow("capitals in the file") << "A CAT here"
                                              << "cat" << true;
        QTest::newRow("capitals picked") << "a cat here"
                                         << "CAT" << true;
        QTest::newRow("plural") << "two cats"
                                << "cat" << false;
        QTest::newRow("inside") << "a scat b"
                                << "cat" << false;
        QTest::newRow("start of the file, longer word") << "cats run"
                                                        << "cat" << false;
        QTest::newRow("start of the file, word") << "cat runs"
                                                 << "cat" << true;
        QTest::newRow("accented letter after") << "un café noir"
                                               << "caf" << false;
        QTest::newRow("accented letter before") << "the écat"
                                                << "cat" << false;
        QTest::newRow("accented word") << "un café noir"
                                       << "CAFÉ" << true;
        QTest::newRow("Persian word") << "این کتاب است"
                                      << "کتاب" << true;
        QTest::newRow("Persian inside a word") << "این کتابخانه است"
                                               << "کتاب" << false;
        QTest::newRow("Persian at the start") << "کتابخانه"
                                              << "کتاب" << false;
        QTest::newRow("Persian with a joiner") << "این کتاب‌ها است"
                                               << "کتاب" << false;
        QTest::newRow("Persian vowel sign") << "کتابُ"
                                            << "کتاب" << false;
    }

    void wholeWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(bool, found);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("t.txt")), text.toUtf8());
        SrtIndex index;
        index.build({dir.path()});
        QCOMPARE(index.entries().size(), 1);
        QCOMPARE(!index.search(word).isEmpty(), found);
    }

    void lowerCaseInPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("ASCII") << "The CAT, [Zz] @ `x`" << true;
        QTest::newRow("accents") << "ÀÉÎ Straße Œuvre" << true;
        QTest::newRow("Greek and Cyrillic") << "ΑΒΓ Ѐ Ж" << true;
        QTest::newRow("Persian") << "این کتاب است" << true;
        QTest::newRow("astral") << "𐐀 x" << true;
        QTest::newRow("longer lower case") << "Ⱥb" << false;
        QTest::newRow("shorter lower case") << "GROẞ" << false;
    }

    void lowerCaseInPlace()
    {
        QFETCH(QString, text);
        QFETCH(bool, inPlace);
        QByteArray bytes = text.toUtf8();
        QCOMPARE(SrtIndex::lowerUtf8InPlace(bytes), inPlace);
        if (inPlace)
            QCOMPARE(bytes, SrtIndex::lowerUtf8(text));
    }

    void cuesOfASubtitleFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << cues("\r\n");
        QTest::newRow("LF only") << cues("\n");
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + cues("\r\n");
        QTest::newRow("needs a string") << cues("\r\n").replace("second line", "Ⱥ second line");
        QByteArray utf16("\xFF\xFE");
        const QString text = QString::fromUtf8(cues("\r\n"));
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16") << utf16;
    }

    void cuesOfASubtitleFile()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("talk.srt")), bytes);
        writeFile(dir.filePath(QStringLiteral("talk.avi")), "film");
        SrtIndex index;
        index.build({dir.path()});
        const QList<SrtMatch> m = index.search(QStringLiteral("cat"));
        // One match a cue, the note before the first cue none, the last cue too.
        QCOMPARE(m.size(), 3);
        QCOMPARE(m.at(0).StartPos, 2.0f);
        QCOMPARE(m.at(0).EndPos, 5.0f);
        QCOMPARE(m.at(1).StartPos, 62.34f);
        QCOMPARE(m.at(1).EndPos, 65.0f);
        QCOMPARE(m.at(2).StartPos, 120.0f);
        QCOMPARE(m.at(2).EndPos, 124.0f);
        QCOMPARE(m.at(1).MoviePath, dir.filePath(QStringLiteral("talk.avi")));
        QCOMPARE(m.at(1).FilePath, dir.filePath(QStringLiteral("talk.srt")));
        QVERIFY(m.at(1).isSubtitle());
        QCOMPARE(index.search(QStringLiteral("second")).size(), 1);
        QCOMPARE(index.search(QStringLiteral("note")).size(), 0);
    }

    // A file that ends inside a character lost the end of its last cue: the player and the index
    // both leave that cue out, and the cues before it stay.
    void cutCueLeftOutAlike()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("talk.srt"));
        writeFile(path, QByteArray("1\n00:00:01,000 --> 00:00:02,000\nthe cat\n\n"
                                   "2\n00:00:03,000 --> 00:00:04,000\na dog in a caf\xC3"));
        writeFile(dir.filePath(QStringLiteral("talk.avi")), "film");
        QCOMPARE(SrtFile::ReadChunks(path).size(), 1);
        SrtIndex index;
        index.build({dir.path()});
        QCOMPARE(index.search(QStringLiteral("cat")).size(), 1);
        QCOMPARE(index.search(QStringLiteral("dog")).size(), 0);

        // Nor does a blank line after its text: the cut cue runs to the end.
        writeFile(path, QByteArray("1\n00:00:01,000 --> 00:00:02,000\nthe cat\n\nsat\n\n"
                                   "2\n00:00:03,000 --> 00:00:04,000\nthe dog\n\nin a caf\xC3"));
        const QList<SrtChunk> chunks = SrtFile::ReadChunks(path);
        QCOMPARE(chunks.size(), 1);
        QCOMPARE(chunks.first().Text, QStringLiteral("the cat\r\n sat"));
        index.build({dir.path()});
        QCOMPARE(index.search(QStringLiteral("sat")).size(), 1);
        QCOMPARE(index.search(QStringLiteral("dog")).size(), 0);

        // A blank line before the cut cue's text ends nothing: that cue is left out too.
        writeFile(path, QByteArray("1\n00:00:01,000 --> 00:00:02,000\n\nthe cat\n\n"
                                   "2\n00:00:03,000 --> 00:00:04,000\n\na dog in a caf\xC3"));
        QCOMPARE(SrtFile::ReadChunks(path).size(), 1);
        index.build({dir.path()});
        QCOMPARE(index.search(QStringLiteral("cat")).size(), 1);
        QCOMPARE(index.search(QStringLiteral("dog")).size(), 0);
    }

    void partnerFilms_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QString>("film");
        const QStringList both{"/f/Talk.srt", "/f/Talk.mp4", "/f/Talk-en.mp4"};
        QTest::newRow("-en film first") << "/f/Talk.srt" << both << "/f/Talk-en.mp4";
        QTest::newRow("same name") << "/f/Talk.srt" << QStringList{"/f/Talk.srt", "/f/talk.AVI"}
                                   << "/f/talk.AVI";
        QTest::newRow("-en subtitle, plain film")
            << "/f/Talk-en.srt" << QStringList{"/f/Talk-en.srt", "/f/Talk.mp4"} << "";
        QTest::newRow("-en subtitle, -en film")
            << "/f/Talk-en.srt" << QStringList{"/f/Talk-en.srt", "/f/Talk-en.wmv", "/f/Talk-en-en.mp4"}
            << "/f/Talk-en-en.mp4";
        QTest::newRow("alone") << "/f/Talk.srt" << QStringList{"/f/Talk.srt"} << "";
        QTest::newRow("no video extension")
            << "/f/Talk.srt" << QStringList{"/f/Talk.srt", "/f/Talk.txt", "/f/Talk-en.srt"} << "";
        // Any film the player opens, whatever program made it.
        for (const char *ending : {"mkv", "webm", "m4v", "mpg", "ogv", "MKV"})
            QTest::addRow("%s film", ending)
                << "/f/Talk.srt" << QStringList{"/f/Talk.srt", QStringLiteral("/f/Talk.") + ending}
                << QStringLiteral("/f/Talk.") + ending;
        QTest::newRow("-en film first, other endings")
            << "/f/Talk.srt" << QStringList{"/f/Talk.mkv", "/f/Talk-en.webm", "/f/Talk.srt"}
            << "/f/Talk-en.webm";
        QTest::newRow("-en subtitle, plain Matroska film")
            << "/f/Talk-en.srt" << QStringList{"/f/Talk-en.srt", "/f/Talk.mkv"} << "";
        QTest::newRow("other folder") << "/f/Talk.srt" << QStringList{"/f/Talk.srt", "/g/Talk.mp4"} << "";
        QTest::newRow("dotted folder")
            << "/f.d/Talk.srt" << QStringList{"/f.d/Talk.srt", "/f.d/Talk.mov"} << "/f.d/Talk.mov";
    }

    void partnerFilms()
    {
        QFETCH(QString, subtitle);
        QFETCH(QStringList, listing);
        QFETCH(QString, film);
        QCOMPARE(SrtIndex::partnerFilm(subtitle, listing), film);
    }

    void indexOfATree()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        const QByteArray cue = cues("\r\n");
        writeFile(root + "/b/talk.srt", cue);
        writeFile(root + "/b/talk.mp4", "film");
        writeFile(root + "/b/lonely.srt", cue);
        writeFile(root + "/d/Talk.srt", cue);
        writeFile(root + "/d/Talk.mkv", "film");
        writeFile(root + "/a.txt", "a cat");
        writeFile(root + "/فیلم‌ها/گفتگو.srt", cue);
        writeFile(root + "/فیلم‌ها/گفتگو.avi", "film");
        writeFile(root + "/c/limit.txt", QByteArray(SrtIndex::MaxTextBytes - 6, ' ') + " cat ");
        writeFile(root + "/c/over.txt", QByteArray(SrtIndex::MaxTextBytes - 5, ' ') + " cat ");
        writeFile(root + "/c/notes.doc", "cat");
        const QStringList expected{root + "/a.txt", root + "/b/talk.srt", root + "/c/limit.txt",
                                   root + "/d/Talk.srt", root + "/فیلم‌ها/گفتگو.srt"};

        SrtIndex index;
        index.build({root});
        QCOMPARE(filesOf(index), expected);
        // A folder named twice, a folder inside another and a missing one add nothing.
        index.build({root + "/b", root, root + "/", root + "/فیلم‌ها", root + "/missing"});
        QCOMPARE(filesOf(index), expected);
        QCOMPARE(index.search(QStringLiteral("cat")).size(), 3 + 1 + 3 + 1 + 3);
        QCOMPARE(index.entries().at(3).MoviePath, root + "/d/Talk.mkv");
        QCOMPARE(index.entries().at(4).MoviePath, root + "/فیلم‌ها/گفتگو.avi");
    }

    // A file the library reads is read only as a plain file within its bound: a link to a device
    // or to a pipe (as an unpacked archive can leave one) is passed over at once, by the index and
    // by the text panel.
    void libraryReadsPlainFilesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        for (const char *name : {"notes.txt", "notes.rtf", "talk.srt"}) {
            for (const char *kind : {"device", "pipe"})
                QTest::addRow("%s, link to a %s", name, kind)
                    << QString::fromLatin1(name) << QString::fromLatin1(kind);
        }
    }
    void libraryReadsPlainFilesOnly()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        writeFile(dir.filePath("a.txt"), "a cat");
        writeFile(dir.filePath("talk.mp4"), "film");
        const QString target = elsewhere.filePath("target");
        QVERIFY(kind == QLatin1String("device") ? makeNonPlainFile(kind, target)
                                                : makeNonPlainFile(QStringLiteral("pipe"), target));
        const QString path = dir.filePath(name);
        QVERIFY(QFile::link(target, path));

        SrtIndex index;
        index.build({dir.path()});
        QCOMPARE(filesOf(index), QStringList{dir.filePath("a.txt")});
        RichTextBox box;
        box.setText(QStringLiteral("before"));
        QVERIFY(!SrtIndex::loadText(box, path));
        QCOMPARE(box.Text(), QStringLiteral("before"));
    }

    // The text panel reads no more of a file than the index would have: one that grew past the
    // bound since it was listed is not shown.
    void textPanelKeepsTheBound()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("grown.txt");
        writeFile(path, QByteArray(SrtIndex::MaxTextBytes - 6, ' ') + " cat ");
        RichTextBox box;
        QVERIFY(SrtIndex::loadText(box, path));
        writeFile(path, QByteArray(SrtIndex::MaxTextBytes - 5, ' ') + " cat ");
        box.clear();
        QVERIFY(!SrtIndex::loadText(box, path));
        QVERIFY(box.Text().isEmpty());
    }

    // The search goes through a file once: the bytes it goes over stay a small multiple of the
    // index's size, whatever the file holds, where a search back from every find would go over
    // the text once for each.
    void searchIsLinear_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("found");
        const QByteArray firstCue = "1\n00:00:01,000 --> 00:00:02,000\ncat\n\n";
        const int subtitleFill = int(SrtIndex::MaxSubtitleBytes) - 200;
        const auto fill = [](const QByteArray &piece, int bytes) {
            return piece.repeated(bytes / piece.size());
        };
        QTest::newRow("time line that reads as no time")
            << "talk.srt" << firstCue + "2\nno time --> at all\n" + fill("cat ", subtitleFill) << 1;
        QTest::newRow("many arrows on one line")
            << "talk.srt" << firstCue + fill("cat --> ", subtitleFill) + "\ncat\n"
            << 2;
        QTest::newRow("words before the first cue")
            << "talk.srt" << fill("cat ", subtitleFill) + "\n" + firstCue << 1;
        QTest::newRow("text of one line")
            << "notes.txt" << fill("cat ", int(SrtIndex::MaxTextBytes) - 100) << 1;
    }
    void searchIsLinear()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(int, found);
        QTemporaryDir dir;
        writeFile(dir.filePath(name), text);
        writeFile(dir.filePath("talk.mp4"), "film");
        SrtIndex index;
        index.build({dir.path()});
        QCOMPARE(index.entries().size(), 1);
        qint64 bytesRead = 0;
        QCOMPARE(index.search(QStringLiteral("cat"), &bytesRead).size(), found);
        QVERIFY2(bytesRead <= 8 * index.entries().first().LowerText.size(),
                 qPrintable(QString::number(bytesRead)));
    }

    void indexFollowsTheFolders()
    {
        QTemporaryDir one;
        QTemporaryDir two;
        writeFile(one.filePath("x.txt"), "cat");
        writeFile(two.filePath("y.txt"), "cat");
        SrtIndex &index = SrtIndex::shared();
        index.ensureBuilt(one.path());
        QCOMPARE(filesOf(index), QStringList{one.filePath("x.txt")});
        writeFile(one.filePath("z.txt"), "cat");
        index.ensureBuilt(one.path());
        QCOMPARE(index.entries().size(), 1); // the same folders: the index stands
        index.ensureBuilt(SrtFolders::join({two.path(), one.path()}));
        QCOMPARE(filesOf(index),
                 (QStringList{two.filePath("y.txt"), one.filePath("x.txt"), one.filePath("z.txt")}));
    }

    void buildReportsItsProgress()
    {
        QTemporaryDir one;
        QTemporaryDir two;
        for (const char *name : {"a.txt", "b.srt", "b.mp4", "deep/c.txt", "deep/er/d.rtf"})
            writeFile(one.filePath(QString::fromLatin1(name)), "cat");
        writeFile(two.filePath("e.txt"), "cat");
        const int files = 6;
        SrtIndex index;
        QList<QPair<int, int>> told;
        index.build({one.path(), one.path() + "/missing", two.path()}, [&](int done, int total) {
            told << qMakePair(done, total);
            // Asked again while it runs (events run in the progress), the index keeps its build.
            index.ensureBuilt(two.path());
            index.build({two.path()});
            QVERIFY(index.isBuilding());
        });
        QVERIFY(!index.isBuilding());
        QCOMPARE(index.entries().size(), 5);
        // The start and each listed folder while the count is not known, then every file of all.
        QCOMPARE(told.mid(0, 3), (QList<QPair<int, int>>{{0, 0}, {0, 0}, {0, 0}}));
        const QList<QPair<int, int>> counted = told.mid(3);
        QCOMPARE(counted.size(), files + 1);
        for (int i = 0; i < counted.size(); ++i)
            QCOMPARE(counted.at(i), qMakePair(i, files));

        // Nothing to list: the progress still ends, at nothing of nothing.
        told.clear();
        index.build({one.path() + "/missing"}, [&](int done, int total) { told << qMakePair(done, total); });
        QCOMPARE(told, (QList<QPair<int, int>>{{0, 0}, {0, 0}}));
    }

    void buildUnderTheProgressWindow_data() { addLanguageRows(); }

    void buildUnderTheProgressWindow()
    {
        QFETCH(QString, language);
        useShippedLanguage(language);
        QTemporaryDir dir;
        for (int i = 0; i < 40; ++i)
            writeFile(dir.filePath(QStringLiteral("t%1.txt").arg(i, 2, 10, QLatin1Char('0'))),
                      i % 20 ? "dog" : "a cat");
        appState().SrtPath = dir.path();
        FrmMovie::SrtSearchWord = QStringLiteral("cat");

        // Looks in while the library is read: the events that paint the progress run then.
        bool looked = false;
        QTimer::singleShot(0, this, [&] {
            looked = true;
            FrmMovie *m = FrmMovie::instance();
            QVERIFY(m);
            FrmProgress *progress = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<FrmProgress *>(w); p && p->isVisible())
                    progress = p;
            QVERIFY(progress);
            QCOMPARE(progress->Label1->text(), GetLangText(QStringLiteral("srtindexing")));
            QVERIFY(!progress->CmdCancel->isVisible());
            QVERIFY(SrtIndex::shared().isBuilding());
            // Nothing reaches the player meanwhile: no click, no closing, no second search.
            QVERIFY(!m->isEnabled());
            QVERIFY(!m->close());
            m->LoadSRT(QStringLiteral("dog"));
            QCOMPARE(m->MatchCount, 0);
            QCOMPARE(Prompt::asked().size(), 0);
            shot(*progress, QStringLiteral("library-progress-") + language);
        });
        QPointer<FrmMovie> m = FrmMovie::showPlayer();
        QVERIFY(looked);
        QVERIFY(m);
        QVERIFY(!SrtIndex::shared().isBuilding());
        QVERIFY(m->isEnabled());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<FrmProgress *>(w));
        QCOMPARE(m->MatchCount, 2);
        QCOMPARE(m->windowTitle(), QStringLiteral("t00.txt")); // the name alone, as from the open dialog
        m->CmdNext_Click();
        QCOMPARE(m->windowTitle(), QStringLiteral("t20.txt"));
        // Built once: the next search under the same folders does not read them again.
        QTimer::singleShot(0, this, [&] { looked = false; });
        m->LoadSRT(QStringLiteral("dog"));
        QVERIFY(looked);
        QCOMPARE(m->MatchCount, 38);
        QVERIFY(m->close());
        QTRY_VERIFY(!m);
        useShippedLanguage(QStringLiteral("en"));
    }

    void paragraphOfATextMatch()
    {
        // A match shows the lines within 250 characters of the word; the finds it covers are no
        // further matches.
        QTemporaryDir dir;
        const QString far = QString(600, QLatin1Char('x'));
        const QString first = QStringLiteral("first line\r\nشب یک گربه و گربه دیگر\r\n") + far;
        const QString second = far + QStringLiteral("\r\nآخر گربه");
        const QString path = dir.filePath(QStringLiteral("story.txt"));
        writeFile(path, (first + QStringLiteral("\r\n") + QStringLiteral("آخر گربه")).toUtf8());
        SrtIndex index;
        index.build({dir.path()});
        const QList<SrtMatch> m = index.search(QStringLiteral("گربه"));
        QCOMPARE(m.size(), 2);
        const QString plain = SrtIndex::plainText(path);
        QCOMPARE(plain.mid(int(m.at(0).StartPos), int(m.at(0).EndPos - m.at(0).StartPos)), first);
        QCOMPARE(plain.mid(int(m.at(1).StartPos), int(m.at(1).EndPos - m.at(1).StartPos)), second);
        QVERIFY(!m.at(0).isSubtitle());
    }

    void playerShowsATextMatch()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.txt"), "one cat here\r\n" + QByteArray(600, 'x') + "\r\nthe Cat again");
        appState().SrtPath = dir.path();
        FrmMovie::SrtSearchWord = QStringLiteral("cat");
        QPointer<FrmMovie> m = FrmMovie::showPlayer();
        QVERIFY(m);
        QCOMPARE(m->MatchCount, 2);
        QCOMPARE(m->matchCounter(), QStringLiteral("1 (2)"));
        QVERIFY(m->textPanel()->isVisible());
        QVERIFY(!m->subtitle()->isVisible()); // no subtitle band over a text
        QCOMPARE(m->RTB->Text(), QStringLiteral("one cat here\r\n") + QString(600, QLatin1Char('x')));
        m->RTB->setSelStart(4);
        m->RTB->setSelLength(3);
        QCOMPARE(m->RTB->SelColor(), std::optional<int>(255));
        QCOMPARE(m->RTB->SelBold(), std::optional<bool>(true));
        QCOMPARE(m->windowTitle(), QStringLiteral("a.txt"));
        m->CmdNext_Click();
        QCOMPARE(m->RTB->Text(), QString(600, QLatin1Char('x')) + QStringLiteral("\r\nthe Cat again"));
        m->CmdNext_Click(); // at the end: nothing changes
        QCOMPARE(m->CurrentMatch, 2);
        m->CmdBack_Click();
        QCOMPARE(m->CurrentMatch, 1);
        shot(*m, QStringLiteral("player-text-match"));
        // A text is read in a large window: maximising does not go to full screen.
        m->showMaximized();
        QTRY_VERIFY(m->isMaximized());
        QTest::qWait(200);
        QVERIFY(!m->isFullScreen());
        QVERIFY(m->textPanel()->isVisible());
        delete m;
    }

    void playerPlaysEachClip()
    {
        QTemporaryDir dir;
        if (!makeClip(dir.filePath(QStringLiteral("talk.avi"))))
            QSKIP("gst-launch-1.0 with the test sources and encoders is needed to make a clip");
        writeFile(dir.filePath(QStringLiteral("talk.srt")),
                  "1\r\n00:00:05,000 --> 00:00:06,200\r\nA cat\r\n\r\n"
                  "2\r\n00:00:12,000 --> 00:00:13,000\r\nThe cat\r\n");
        appState().SrtPath = dir.path();
        FrmMovie::SrtSearchWord = QStringLiteral("cat");
        QPointer<FrmMovie> m = FrmMovie::showPlayer();
        QVERIFY(m);
        // Each position the film reports, and whether it was then seen or heard.
        QList<std::pair<qint64, bool>> positions;
        QGraphicsItem *picture = nullptr;
        for (QGraphicsItem *item : m->view()->scene()->items())
            if (qgraphicsitem_cast<QGraphicsVideoItem *>(item))
                picture = item;
        QVERIFY(picture);
        connect(m->MPlayer, &QMediaPlayer::positionChanged, this, [&](qint64 p) {
            positions << std::pair{p, picture->isVisible() || !m->MPlayer->audioOutput()->isMuted()};
        });
        QCOMPARE(m->MatchCount, 2);
        QCOMPARE(m->windowTitle(), QStringLiteral("talk.avi")); // as the open dialog's film shows it
        QCOMPARE(m->ChunkList.size(), 2);
        QVERIFY(!m->textPanel()->isVisible());
        QVERIFY(m->subtitle()->isVisible());
        QVERIFY(m->findChild<QLabel *>(QStringLiteral("LblChunk"))->isVisible());
        // From a second before the cue; paused once past the second after its end, in the middle.
        QTRY_VERIFY_WITH_TIMEOUT(m->isPlaying() && m->position() >= 4.0, HangGuardMs);
        QVERIFY(m->position() < 6.0);
        QTRY_VERIFY_WITH_TIMEOUT(!m->Timer1.isActive(), HangGuardMs);
        QVERIFY(!m->isPlaying());
        // The first match too starts there: the seconds before it were never seen or heard.
        for (const auto &[p, shown] : std::as_const(positions))
            QVERIFY2(!shown || p < 500 || p >= 3500, qPrintable(QString::number(p)));
        QVERIFY(picture->isVisible() && !m->MPlayer->audioOutput()->isMuted());
        QTRY_COMPARE_WITH_TIMEOUT(qRound(m->position()), 6, HangGuardMs);
        QCOMPARE(m->subtitle()->RTB->Text(), QStringLiteral("A cat")); // the cue at rest in the band
        shot(*m, QStringLiteral("player-film-match"));
        m->CmdNext_Click();
        QTRY_VERIFY_WITH_TIMEOUT(m->isPlaying() && m->position() >= 11.0, HangGuardMs);
        QCOMPARE(m->matchCounter(), QStringLiteral("2 (2)"));
        // A film opened by hand ends the match browsing.
        m->OpenMovie(dir.filePath(QStringLiteral("talk.avi")));
        QCOMPARE(m->MatchCount, 0);
        QVERIFY(!m->Timer1.isActive());
        delete m;
    }

    void playerWithoutAMatchCloses()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.txt"), "cats");
        appState().SrtPath = dir.path();
        FrmMovie::SrtSearchWord = QStringLiteral("cat");
        Prompt::queueAnswers({1});
        QPointer<FrmMovie> m = FrmMovie::showPlayer();
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::asked().first().text, QStringLiteral("The word was not found in the subtitles."));
        QTRY_VERIFY(!m);

        // No library folders: the window closes without a word.
        appState().SrtPath.clear();
        Prompt::clear();
        m = FrmMovie::showPlayer();
        QTRY_VERIFY(!m);
        QCOMPARE(Prompt::asked().size(), 0);
    }

    void foldersDialog()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("Films/فیلم"));
        appState().SetSrtPath(SrtFolders::join({dir.path() + "/Films"}));
        appState().SetSrtEnable(false);
        {
            FrmSrt d;
            QCOMPARE(d.Ls1Path->count(), 1);
            QVERIFY(!d.ChkActive->isChecked());
            d.setCurrentFolder(dir.path() + "/films"); // no such folder: the choice stays
            d.setCurrentFolder(dir.path() + "/Films");
            d.CmdAdd_Click(); // listed already: only "Active" is ticked
            QCOMPARE(d.Ls1Path->count(), 1);
            QVERIFY(d.ChkActive->isChecked());
            d.setCurrentFolder(dir.path() + "/Films/فیلم");
            d.ChkActive->setChecked(false);
            d.CmdAdd_Click();
            QVERIFY(d.ChkActive->isChecked());
            QCOMPARE(d.folders(), (QStringList{dir.path() + "/Films", dir.path() + "/Films/فیلم"}));
            d.CmdDelete_Click(); // no row selected
            QCOMPARE(d.Ls1Path->count(), 2);
            d.reject();
        }
        QCOMPARE(appState().SrtPath, SrtFolders::join({dir.path() + "/Films"}));
        QVERIFY(!appState().SrtEnable);

        FrmSrt d;
        d.Ls1Path->setCurrentRow(0);
        d.CmdDelete_Click();
        QCOMPARE(d.Ls1Path->count(), 0);
        d.CmdOK_Click();
        QCOMPARE(appState().SrtPath, QString());
        QVERIFY(!appState().SrtEnable);
    }

    void foldersDialogShots_data() { addLanguageRows(); }

    void foldersDialogShots()
    {
        QFETCH(QString, language);
        useShippedLanguage(language);
        appState().SrtPath = SrtFolders::join({QDir::homePath(), QStringLiteral("/tmp")});
        FrmSrt d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.CmdOK->text().isEmpty(), false);
        QCOMPARE(d.layoutDirection(), language == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
        // The arrow buttons are named for screen readers, in the interface language.
        for (QPushButton *b : {d.CmdAdd, d.CmdDelete}) {
            QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
            QCOMPARE(b->accessibleName(), b->toolTip());
        }
        QCOMPARE(d.CmdAdd->accessibleName(), language == QLatin1String("fa") ? QStringLiteral("افزودن پوشه")
                                                                             : QStringLiteral("Add folder"));
        shot(d, QStringLiteral("frmsrt-") + language);
        useShippedLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TstSrtLibrary)
#include "tst_srtlibrary.moc"
