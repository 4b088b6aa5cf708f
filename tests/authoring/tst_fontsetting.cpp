// Re-formatting a set's cards: the word rule, the scopes, a run over a set with side files, and
// the window. QUENDAL_SHOTS set to a folder leaves pictures of the window there.
#include "authoring/fontreformat.h"
#include "authoring/frmfontsetting.h"

#include "cards/mediastaging.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "platform/files/pathutils.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "support/comboboxtext.h"
#include "support/screenreaderlabels.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// Which characters of a box's text are bold, as a string of "b" and ".", line breaks kept.
QString boldMap(RichTextBox &box)
{
    const QString text = box.Text();
    QString map;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) {
            map += text.at(i);
            continue;
        }
        box.setSelStart(i);
        box.setSelLength(1);
        map += box.SelBold().value_or(false) ? QLatin1Char('b') : QLatin1Char('.');
    }
    return map;
}

QString boldMapOf(const QString &rtf)
{
    RichTextBox box;
    box.setTextRTF(rtf);
    return boldMap(box);
}

QString rtfOf(const QString &text)
{
    RichTextBox box;
    box.setText(text);
    return box.TextRTF();
}

FontChoices boldChoice(int scope, bool sideA, bool sideB)
{
    FontChoices c;
    c.formats.bold = true;
    c.scope = scope;
    c.sideA = sideA;
    c.sideB = sideB;
    return c;
}

int addCard(int set, const QString &guid, const QString &a, const QString &b)
{
    return int(
        Database::insert(QStringLiteral("INSERT INTO flashcard(libraryid,guid,title,qntext,qnrtext,anstext,"
                                        "ansrtext) VALUES(?,?,'t','plain a',?,'plain b',?)"),
                         {set, guid, a, b}));
}

QString column(int id, const char *name)
{
    return Database::scalar(QStringLiteral("SELECT %1 FROM flashcard WHERE id=?").arg(QLatin1String(name)),
                            {id})
        .toString();
}
} // namespace

class TestFontSetting : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    int m_set = 0;

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataFolder>();
        QVERIFY(m_data->isValid());
        m_set = m_data->addUserAndSet();
        MediaStore::makeSetFolders(m_set);
        useShippedLanguage(QStringLiteral("en"));
        Prompt::clear();
    }

    void cleanup()
    {
        QCOMPARE(Prompt::pendingAnswers(), 0);
        Prompt::clear();
        m_data.reset();
    }

    void findWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("the stem finds the plural, to the full stop") << "I ate two apples."
                                                                     << "apple" << 1 << 10 << 6;
        QTest::newRow("the whole other side is no word here") << "apple"
                                                              << "I ate two apples." << 1 << 0 << 0;
        QTest::newRow("a word at the very start is never found") << "apple pie"
                                                                 << "apple" << 1 << 0 << 0;
        QTest::newRow("letter case is ignored") << "Big APPLES!"
                                                << "apple" << 1 << 4 << 6;
        QTest::newRow("three letters stay whole") << "a cat sat"
                                                  << "cat" << 1 << 2 << 3;
        QTest::newRow("four letters lose one") << "my dogs run"
                                               << "dogs" << 1 << 3 << 4;
        QTest::newRow("more than five lose two") << "x running."
                                                 << "runner" << 1 << 2 << 7;
        QTest::newRow("a digit ends the word") << "x books2go"
                                               << "book" << 1 << 2 << 5;
        QTest::newRow("no delimiter within reach") << "x catalogues"
                                                   << "cat" << 1 << 2 << 9;
        QTest::newRow("the word ends the text") << "x cats"
                                                << "cats" << 1 << 2 << 9;
        QTest::newRow("a word shorter than three") << "x at"
                                                   << "at" << 1 << 0 << 0;
        QTest::newRow("the next match after the first") << "x cat, cat."
                                                        << "cat" << 3 << 7 << 3;
        QTest::newRow("beyond the text") << "x cat"
                                         << "cat" << 9 << 0 << 0;
    }

    void findWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(int, n);
        QFETCH(int, start);
        QFETCH(int, length);
        int got = -1;
        QCOMPARE(FontReformat::FindWord(text, word, n, got), start);
        QCOMPARE(got, length);
    }

    void scopes_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("sideA");
        QTest::addColumn<QString>("boldA");
        QTest::addColumn<QString>("boldB");
        QTest::newRow("whole text, side B") << 0 << "ab"
                                            << "cd\r\nef" << false << ".."
                                            << "bb\r\nbb";
        QTest::newRow("whole text, both sides") << 0 << "ab"
                                                << "cd" << true << "bb"
                                                << "bb";
        QTest::newRow("first line") << 1 << "ab\r\ncd"
                                    << "ef" << true << "bb\r\n.."
                                    << "bb";
        QTest::newRow("first line after a leading break") << 1 << "\r\nab\r\ncd"
                                                          << "x" << true << "\r\nbb\r\n.."
                                                          << "b";
        QTest::newRow("after the first line") << 2 << "ab\r\ncd\r\nef"
                                              << "gh" << true << "..\r\nbb\r\nbb"
                                              << "..";
        QTest::newRow("the other side's word") << 3 << "apple"
                                               << "I ate two apples." << true << "....."
                                               << "..........bbbbbb.";
        QTest::newRow("a side beginning with the other's word") << 3 << "cat"
                                                                << "cats and cats" << true << "..."
                                                                << ".........bbbb";
        // ";" and ":" are no delimiters.
        QTest::newRow("every match of a side") << 3 << "cat"
                                               << "y cat; cat: cat" << true << "..."
                                               << "..bbbb.bbbb.bbb";
    }

    void scopes()
    {
        QFETCH(int, scope);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, sideA);
        QFETCH(QString, boldA);
        QFETCH(QString, boldB);
        RichTextBox boxA, boxB;
        boxA.setText(a);
        boxB.setText(b);
        FontReformat::DoChanges(boxA, boxB, boldChoice(scope, sideA, true));
        QCOMPARE(boldMap(boxA), boldA);
        QCOMPARE(boldMap(boxB), boldB);
    }

    void directionsNeverTouchText()
    {
        RichTextBox boxA, boxB;
        boxA.setText(QStringLiteral("\\ltrpar and \\rtlpar\r\nکتاب"));
        boxB.setText(QStringLiteral("x"));
        FontChoices c;
        c.sideA = true;
        c.formats.direction = TextFormats::RightToLeft;
        FontReformat::DoChanges(boxA, boxB, c);
        QCOMPARE(boxA.Text(), QStringLiteral("\\ltrpar and \\rtlpar\r\nکتاب"));
        boxA.setSelStart(0);
        boxA.setSelLength(int(boxA.Text().size()));
        QCOMPARE(boxA.selRightToLeft(), std::optional<bool>(true));
        // By content: each paragraph by its first letter.
        c.formats.direction = TextFormats::ByContent;
        FontReformat::DoChanges(boxA, boxB, c);
        boxA.setSelStart(0);
        QCOMPARE(boxA.selRightToLeft(), std::optional<bool>(false));
        boxA.setSelStart(int(boxA.Text().size()));
        QCOMPARE(boxA.selRightToLeft(), std::optional<bool>(true));
        QCOMPARE(boxA.Text(), QStringLiteral("\\ltrpar and \\rtlpar\r\nکتاب"));
    }

    // A set with a side in its text file, one whose text file is missing, and one whose text
    // file goes when its new text fits its column.
    void reformatSet()
    {
        const QString g1 = NewGuid(), g2 = NewGuid(), g3 = NewGuid(), g4 = NewGuid();
        const int plain = addCard(m_set, g1, rtfOf(QStringLiteral("word")), rtfOf(QStringLiteral("meaning")));
        const QString longB = rtfOf(QString(3100, QLatin1Char('m')));
        QVERIFY(MediaStore::writeTextFile(MediaStore::textFilePath(m_set, 1, g2), longB));
        const int inFile = addCard(m_set, g2, rtfOf(QStringLiteral("long")), QStringLiteral("File"));
        const int missing = addCard(m_set, g3, rtfOf(QStringLiteral("gone")), QStringLiteral("File"));
        const QString shortB = rtfOf(QStringLiteral("short now"));
        QVERIFY(MediaStore::writeTextFile(MediaStore::textFilePath(m_set, 1, g4), shortB));
        const int shrinks = addCard(m_set, g4, rtfOf(QStringLiteral("s")), QStringLiteral("File"));
        const int otherSet =
            addCard(m_set + 1, NewGuid(), rtfOf(QStringLiteral("o")), rtfOf(QStringLiteral("o")));
        const QString sideAOfPlain = column(plain, "qnrtext");

        RichTextBox a, b;
        QList<int> progress;
        const FontReformat::Result r = FontReformat::run(
            boldChoice(0, false, true), a, b, [&](int done, int count) { progress << done << count; });
        QVERIFY2(r.outcome.stored, qPrintable(r.outcome.failure));
        QCOMPARE(r.cards, 4);
        QCOMPARE(r.missingSides, 1);
        QCOMPARE(progress, (QList<int>{1, 4, 2, 4, 3, 4, 4, 4}));

        QCOMPARE(boldMapOf(column(plain, "ansrtext")), QStringLiteral("bbbbbbb"));
        QCOMPARE(column(plain, "qnrtext"), sideAOfPlain); // side A was not ticked
        QCOMPARE(column(plain, "anstext"), QStringLiteral("plain b"));
        // The long side stays in its text file, re-formatted.
        QCOMPARE(column(inFile, "ansrtext"), QStringLiteral("File"));
        const QString stored = MediaStore::readTextFile(MediaStore::textFilePath(m_set, 1, g2));
        QCOMPARE(boldMapOf(stored), QString(3100, QLatin1Char('b')));
        // The missing text file: the side stays as it was, never stored empty.
        QCOMPARE(column(missing, "ansrtext"), QStringLiteral("File"));
        QVERIFY(!QFileInfo::exists(MediaStore::textFilePath(m_set, 1, g3)));
        // A side that now fits its column takes it.
        QCOMPARE(boldMapOf(column(shrinks, "ansrtext")), QStringLiteral("bbbbbbbbb"));
        QCOMPARE(boldMapOf(column(otherSet, "ansrtext")), QStringLiteral("."));
        QVERIFY(MediaStaging::folders(m_set).isEmpty());
    }

    void reformatFailureChangesNothing()
    {
        const QString g1 = NewGuid(), g2 = NewGuid();
        const int first = addCard(m_set, g1, rtfOf(QStringLiteral("a")), rtfOf(QStringLiteral("b")));
        const QString longB = rtfOf(QString(3100, QLatin1Char('m')));
        QVERIFY(MediaStore::writeTextFile(MediaStore::textFilePath(m_set, 1, g2), longB));
        addCard(m_set, g2, rtfOf(QStringLiteral("c")), QStringLiteral("File"));
        const int last = addCard(m_set, NewGuid(), rtfOf(QStringLiteral("d")), rtfOf(QStringLiteral("e")));
        const QString before = column(first, "ansrtext");
        Database::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON flashcard WHEN OLD.id=%1 "
                                      "BEGIN SELECT RAISE(ABORT,'refused'); END")
                           .arg(last));
        RichTextBox a, b;
        const FontReformat::Result r = FontReformat::run(boldChoice(0, true, true), a, b);
        Database::exec(QStringLiteral("DROP TRIGGER refuse"));
        QVERIFY(!r.outcome.stored);
        QCOMPARE(r.outcome.failure, QStringLiteral("card %1 was not stored").arg(last));
        QCOMPARE(column(first, "ansrtext"), before);
        QCOMPARE(MediaStore::readTextFile(MediaStore::textFilePath(m_set, 1, g2)), longB);
        QVERIFY(MediaStaging::folders(m_set).isEmpty());
        QCOMPARE(Database::scalar(
                     QStringLiteral("SELECT count(*) FROM datavalues WHERE dataname LIKE 'mediastaging%'"))
                     .toInt(),
                 0);
    }

    void window()
    {
        const int id = addCard(m_set, NewGuid(), rtfOf(QStringLiteral("a")), rtfOf(QStringLiteral("b")));
        FrmFontSetting w;
        QCOMPARE(w.CmbState->currentIndex(), 0);
        QVERIFY(!w.ChkA->isChecked());
        QVERIFY(w.ChkB->isChecked());
        const QString sampleB = w.RTB->TextRTF();
        // Unticking the only ticked side ticks the other.
        w.ChkB->setChecked(false);
        w.ChkB_Click();
        QVERIFY(w.ChkA->isChecked());
        w.ChkA->setChecked(false);
        w.ChkA_Click();
        QVERIFY(w.ChkB->isChecked());
        // A choice shows on the sample of the ticked side.
        w.CmbBold->setCurrentIndex(1);
        w.ChangeSample();
        QCOMPARE(boldMap(*w.RTB), QString(w.RTB->Text().size(), QLatin1Char('b')));
        QVERIFY(!boldMap(*w.RTA).contains(QLatin1Char('b')));
        // White as back colour clears it; Cancel of the colour dialog changes nothing.
        Prompt::queueAnswers({QColor(Qt::white), QVariant::fromValue(QColor())});
        w.CmdBackColor_Click();
        QCOMPARE(w.choices().formats.backColor, std::optional<int>(-1));
        QCOMPARE(w.CmdBackColor->text(), GetLangText(QStringLiteral("colorchosen")));
        w.CmdForColor_Click();
        QVERIFY(!w.choices().formats.color);
        QCOMPARE(w.CmdForColor->text(), QStringLiteral("..."));
        // Apply asks, changes the set, says so and resets the choices.
        Prompt::queueAnswers({6, 1});
        w.CmdApply_Click();
        QCOMPARE(Prompt::asked().at(2).text, GetLangText(QStringLiteral("%29%")));
        QCOMPARE(Prompt::asked().at(3).kind, Prompt::SystemMessage);
        QCOMPARE(Prompt::asked().at(3).text, GetLangText(QStringLiteral("%291%")));
        QCOMPARE(boldMapOf(column(id, "ansrtext")), QStringLiteral("b"));
        QCOMPARE(w.CmbBold->currentIndex(), -1);
        QCOMPARE(w.CmdBackColor->text(), QStringLiteral("..."));
        QCOMPARE(w.RTB->TextRTF(), sampleB);
        // No: nothing changes.
        w.CmbBold->setCurrentIndex(0);
        Prompt::queueAnswers({7});
        w.CmdApply_Click();
        QCOMPARE(boldMapOf(column(id, "ansrtext")), QStringLiteral("b"));
    }

    void windowLanguages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("en") << "en";
        QTest::newRow("fa") << "fa";
    }

    void windowLanguages()
    {
        QFETCH(QString, code);
        useShippedLanguage(code);
        const bool rtl = code == QLatin1String("fa");
        const QStringList fontsBefore = appState().FontList;
        appState().FontList = QFontDatabase::families();
        FrmFontSetting w;
        appState().FontList = fontsBefore;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.layoutDirection() == Qt::RightToLeft, rtl);
        QCOMPARE(w.CmdApply->text(), rtl ? QStringLiteral("اعمال") : QStringLiteral("Apply"));
        QCOMPARE(w.CmbState->currentText(), GetLangText(QStringLiteral("%292%")));
        w.CmbDirection->setCurrentIndex(1);
        w.CmbState->setCurrentIndex(1);
        w.ChkA->setChecked(true);
        w.ChangeSample();
        // Every font name shows whole, in the list and once chosen in the box.
        QVERIFY(w.CmbFont->count() > 0);
        QCOMPARE(entryCutInList(w.CmbFont), QString());
        for (int i = 0; i < w.CmbFont->count(); ++i)
            QVERIFY2(boxShowsWhole(w.CmbFont, w.CmbFont->itemText(i)), qPrintable(w.CmbFont->itemText(i)));
        // Each label names its box or button for assistive technology.
        for (QWidget *box :
             std::initializer_list<QWidget *>{w.CmbFont, w.CmbSize, w.CmbBold, w.CmbItalic, w.CmbDirection,
                                              w.CmbAlign, w.CmdForColor, w.CmdBackColor})
            QVERIFY2(namingLabels(box).size() == 1, qPrintable(box->objectName()));
        shot(w, QStringLiteral("fontsetting-") + code);
        // A fixed window: its smallest size is the one it has.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        appState().setLanguageMember(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestFontSetting)
#include "tst_fontsetting.moc"
