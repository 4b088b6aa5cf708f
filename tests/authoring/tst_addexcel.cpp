// Cards from spreadsheet cells: the cell reader, the attribute grammar, the insert with its media,
// groups, tags and answers, and the spreadsheet window. QUENDAL_SHOTS set to a folder leaves
// pictures of the window there.
#include "authoring/frmaddexcel.h"
#include "authoring/frmmsgboxadd.h"
#include "authoring/sheetattributes.h"
#include "authoring/sheetinsert.h"
#include "authoring/sheetreader.h"

#include "cards/detailtags.h"
#include "cards/mediastaging.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/serialdate.h"
#include "platform/files/pathutils.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "support/comboboxtext.h"
#include "support/picturertf.h"
#include "support/screenshot.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyleOptionComboBox>
#include <QTextLayout>
#include <QtTest>

namespace {
const QString Tsv = QString::fromLatin1(SheetReader::CalcTsvType);
// Joins a row's three cells for the tables.
const QChar Bar(0x00A6);

QStringList cells(const QList<SheetRow> &rows)
{
    QStringList out;
    for (const SheetRow &r : rows)
        out << r.CellA + Bar + r.CellB + Bar + r.Attributes;
    return out;
}

QString row(const QString &a, const QString &b = QString(), const QString &attributes = QString())
{
    return a + Bar + b + Bar + attributes;
}

// Rows as the window leaves them after reading: both sides as rich text.
QList<SheetRow> sheet(const QString &clipboardText, SheetReader::Source source = SheetReader::PlainText)
{
    RichTextBox a, b;
    QList<SheetRow> rows = SheetReader::split(clipboardText, source).rows;
    for (SheetRow &r : rows)
        SheetReader::makeRich(r, a, b);
    return rows;
}

// The formats of the whole text of an RTF: font, size, bold, alignment and direction, each empty
// when the text mixes several.
struct Look
{
    std::optional<QString> font;
    std::optional<double> size;
    std::optional<bool> bold;
    std::optional<int> align;
    std::optional<bool> rtl;
};

Look lookOf(const QString &rtf)
{
    RichTextBox box;
    box.setTextRTF(rtf);
    box.setSelStart(0);
    box.setSelLength(int(box.Text().size()));
    return {box.SelFontName(), box.SelFontSize(), box.SelBold(), box.SelAlignment(), box.selRightToLeft()};
}

QVariantMap card(const QString &title)
{
    QSqlQuery q = Database::query(QStringLiteral("SELECT * FROM flashcard WHERE title=? AND libraryid=?"),
                                  {title, appState().LibraryId()});
    QVariantMap m;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), q.value(i));
    }
    return m;
}

int count(const QString &sql, const QVariantList &params = {})
{
    return Database::scalar(sql, params).toInt();
}

// Every file under a folder, as paths relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QString store(MediaStore::Folder folder, const QString &name)
{
    return MediaStore::filePath(appState().LibraryId(), folder, name);
}

// Every entry of the window's format boxes shows whole: those of the fixed boxes and the no-change
// texts in the boxes themselves, the font names in the list the font boxes open.
void entriesWhole(FrmAddExcel &w)
{
    const auto fits = [](QComboBox *box, const QString &text) {
        QVERIFY2(boxShowsWhole(box, text), qPrintable(box->objectName() + QLatin1String(": ") + text));
    };
    for (QComboBox *box : {w.CmbTextAlign1, w.CmbTextDir1, w.CmbBold1, w.CmbTextAlign2, w.CmbTextDir2,
                           w.CmbBold2, w.CmbFontSize1, w.CmbFontSize2}) {
        for (int i = 0; i < box->count(); ++i)
            fits(box, box->itemText(i));
    }
    for (QComboBox *box : {w.CmbFontSize1, w.CmbFontSize2})
        fits(box, GetLangText(QStringLiteral("%176%")));
    for (QComboBox *box : {w.CmbFont1, w.CmbFont2}) {
        fits(box, GetLangText(QStringLiteral("%115%")));
        fits(box, QStringLiteral("Tahoma"));
        QCOMPARE(entryCutInList(box), QString());
    }
}

template <std::size_t N> QByteArray bytes(const char (&s)[N])
{
    return QByteArray(s, N - 1);
}

// What Calc 7.4 put on the clipboard, read back from the X clipboard, under its X11 (gen) and GTK3
// plug-ins, for one sheet: A1 apple, B1 two<line break>lines, C1 tagsidea:="fruit"; A2 "starts,
// B2 ends"; B3 more; A4 a Persian word, B4 say "hi"<line break>there; A5 tab<TAB>here, B5 3.50,
// C5 2024-01-31; A6 "quoted". Copied whole, as A1:B2, and as the single cells B1, B4 and A5. The
// GTK3 plug-in also offers the same UTF-8 plain text as the X11 one.
namespace calc {
const QByteArray X11Tsv =
    bytes("apple\t\"two\nlines\"\ttagsidea:=\"fruit\"\n\"starts\tends\"\t\n\tmore\t\n\xDA\xA9\xD8"
          "\xAA\xD8\xA7\xD8\xA8\t\"say \"\"hi\"\"\nthere\"\t\n\"tab\there\"\t3.50\t2024-01-31\n\"qu"
          "oted\"\t\t\n");
const QByteArray X11Utf8 =
    bytes("apple\ttwo lines\ttagsidea:=\"fruit\"\n\"starts\tends\"\t\n\tmore\t\n\xDA\xA9\xD8\xAA"
          "\xD8\xA7\xD8\xA8\tsay \"hi\" there\t\ntab here\t3.50\t2024-01-31\n\"quoted\"\t\t\n");
const QByteArray Gtk3Tsv =
    bytes("a\0p\0p\0l\0e\0\t\0\"\0t\0w\0o\0\n\0l\0i\0n\0e\0s\0\"\0\t\0t\0a\0g\0s\0i\0d\0e\0a\0:\0="
          "\0\"\0f\0r\0u\0i\0t\0\"\0\n\0\"\0s\0t\0a\0r\0t\0s\0\t\0e\0n\0d\0s\0\"\0\t\0\n\0\t\0m\0o"
          "\0r\0e\0\t\0\n\0\xA9\x06*\x06'\x06(\x06\t\0\"\0s\0a\0y\0 \0\"\0\"\0h\0i\0\"\0\"\0\n\0t\0"
          "h\0e\0r\0e\0\"\0\t\0\n\0\"\0t\0a\0b\0\t\0h\0e\0r\0e\0\"\0\t\0"
          "3\0.\0"
          "5\0"
          "0\0\t\0"
          "2"
          "\0"
          "0\0"
          "2\0"
          "4\0-\0"
          "0\0"
          "1\0-\0"
          "3\0"
          "1\0\n\0\"\0q\0u\0o\0t\0e\0d\0\"\0\t\0\t\0"
          "\n\0");
const QByteArray Gtk3Utf16 =
    bytes("a\0p\0p\0l\0e\0\t\0t\0w\0o\0 \0l\0i\0n\0e\0s\0\t\0t\0a\0g\0s\0i\0d\0e\0a\0:\0=\0\"\0f\0r"
          "\0u\0i\0t\0\"\0\n\0\"\0s\0t\0a\0r\0t\0s\0\t\0e\0n\0d\0s\0\"\0\t\0\n\0\t\0m\0o\0r\0e\0\t"
          "\0\n\0\xA9\x06*\x06'\x06(\x06\t\0s\0a\0y\0 \0\"\0h\0i\0\"\0 \0t\0h\0e\0r\0e\0\t\0\n\0t\0"
          "a\0b\0 \0h\0e\0r\0e\0\t\0"
          "3\0.\0"
          "5\0"
          "0\0\t\0"
          "2\0"
          "0\0"
          "2\0"
          "4\0-\0"
          "0\0"
          "1"
          "\0-\0"
          "3\0"
          "1\0\n\0\"\0q\0u\0o\0t\0e\0d\0\"\0\t\0\t\0\n\0");
const QByteArray X11BlockTsv = bytes("apple\t\"two\nlines\"\n\"starts\tends\"\n");
const QByteArray X11BlockUtf8 = bytes("apple\ttwo lines\n\"starts\tends\"\n");
const QByteArray Gtk3BlockTsv =
    bytes("a\0p\0p\0l\0e\0\t\0\"\0t\0w\0o\0\n\0l\0i\0n\0e\0s\0\"\0\n\0\"\0s\0t\0a\0r\0t\0s\0\t\0e\0"
          "n\0d\0s\0\"\0\n\0");
const QByteArray Gtk3BlockUtf16 =
    bytes("a\0p\0p\0l\0e\0\t\0t\0w\0o\0 \0l\0i\0n\0e\0s\0\n\0\"\0s\0t\0a\0r\0t\0s\0\t\0e\0n\0d\0s\0"
          "\"\0\n\0");
const QByteArray X11CellTsv = bytes("\"two\nlines\"");
const QByteArray X11CellUtf8 = bytes("two\nlines");
const QByteArray Gtk3CellTsv = bytes("\"\0t\0w\0o\0\n\0l\0i\0n\0e\0s\0\"\0");
const QByteArray Gtk3CellUtf16 = bytes("t\0w\0o\0\n\0l\0i\0n\0e\0s\0");
const QByteArray X11QuoteTsv = bytes("\"say \"\"hi\"\"\nthere\"");
const QByteArray X11QuoteUtf8 = bytes("say \"hi\"\nthere");
const QByteArray Gtk3QuoteTsv = bytes("\"\0s\0a\0y\0 \0\"\0\"\0h\0i\0\"\0\"\0\n\0t\0h\0e\0r\0e\0\"\0");
const QByteArray Gtk3QuoteUtf16 = bytes("s\0a\0y\0 \0\"\0h\0i\0\"\0\n\0t\0h\0e\0r\0e\0");
const QByteArray X11TabTsv = bytes("\"tab\there\"");
const QByteArray X11TabUtf8 = bytes("tab\there");
const QByteArray Gtk3TabTsv = bytes("\"\0t\0a\0b\0\t\0h\0e\0r\0e\0\"\0");
const QByteArray Gtk3TabUtf16 = bytes("t\0a\0b\0\t\0h\0e\0r\0e\0");
} // namespace calc

const QString Persian = QStringLiteral("\u06A9\u062A\u0627\u0628");
} // namespace

class TestAddExcel : public QObject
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
        appState().UserName = QStringLiteral("Sara");
        appState().DefaultDelayList = QStringLiteral("Day{1,3,9}");
        MediaStore::makeSetFolders(m_set);
        useShippedLanguage(QStringLiteral("en"));
        Prompt::clear();
    }

    void cleanup()
    {
        QCOMPARE(Prompt::pendingAnswers(), 0);
        Prompt::setAnswerer({});
        Prompt::clear();
        m_data.reset();
    }

    // ---- The cell reader ----

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("calc");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("lines ended by CR LF") << "a\tb\r\nc\td\r\n"
                                              << false << QStringList{row("a", "b"), row("c", "d")};
        QTest::newRow("lines ended by LF") << "a\tb\nc\td\n"
                                           << false << QStringList{row("a", "b"), row("c", "d")};
        QTest::newRow("a last line without its end")
            << "a\tb\nc\td" << false << QStringList{row("a", "b"), row("c", "d")};
        QTest::newRow("one cell copied alone") << "word" << true << QStringList{row("word")};
        QTest::newRow("a fourth cell is dropped") << "a\tb\tc\td\n"
                                                  << false << QStringList{row("a", "b", "c")};
        // Plain text quotes nothing: Calc writes a blank for an in-cell TAB or line break there.
        QTest::newRow("plain text: quotes stand as they are")
            << "\"a\"\"b\"\tx\n\"two\tcells\"\n"
            << false << QStringList{row("\"a\"\"b\"", "x"), row("\"two", "cells\"")};
        QTest::newRow("plain text: one cell copied alone, line breaks and all")
            << "two\nlines" << false << QStringList{row("two\nlines")};
        QTest::newRow("Calc: a quoted cell holding a TAB and a line break")
            << "\"a\tb\r\nc\"\td\r\n"
            << true << QStringList{row("a\tb\r\nc", "d")};
        QTest::newRow("Calc: two doubled quotes in a quoted cell are two quotes")
            << "\"a\"\"\"\"b\nc\"\tx\n"
            << true << QStringList{row("a\"\"b\nc", "x")};
        QTest::newRow("quotes inside a cell are its own")
            << "say \"\"hi\"\"\t5\" screen\tsidea:=\"/p.jpg\"\n"
            << false << QStringList{row("say \"\"hi\"\"", "5\" screen", "sidea:=\"/p.jpg\"")};
        QTest::newRow("a quote that does not close its cell")
            << "\"open\tx\ny\tz\n"
            << false << QStringList{row("\"open", "x"), row("y", "z")};
        // What Calc 7.4 put on the clipboard for two blocks of cells.
        QTest::newRow("Calc: line breaks, TABs, quotes, a continuation")
            << QStringLiteral(
                   "cat\t\"line1\nline2\"\timagesidea:=\"/x.jpg\" answers:={a|b}\n5\" screen\t\"tab\there\"\t"
                   "plain\n\tsay \"hi\"\t\nکتاب\tbook\ttwo \"\"quotes\"\"\n")
            << true
            << QStringList{row("cat", "line1\nline2", "imagesidea:=\"/x.jpg\" answers:={a|b}"),
                           row("5\" screen", "tab\there\r\nsay \"hi\"", "plain"),
                           row(QStringLiteral("کتاب"), "book", "two \"\"quotes\"\"")};
        QTest::newRow("Calc: quotes of the cells' own")
            << "\"hello\"\t\"open\t\"x\"\"y\nz\"\n\"a\t\"\"b\"\"\"\t\"\"\"q\"\"\n\"\tend\n"
            << true << QStringList{row("\"hello\"", "\"open", "x\"y\nz"), row("a\t\"b\"", "\"q\"\n", "end")};
        QString many = QStringLiteral("cat\tgato\n");
        QStringList joined;
        for (int i = 1; i <= 2000; ++i) {
            many += QStringLiteral("\tline %1\n").arg(i);
            joined << QStringLiteral("line %1").arg(i);
        }
        QTest::newRow("2,000 continuation lines")
            << many << false << QStringList{row("cat", "gato\r\n" + joined.join(QLatin1String("\r\n")))};
        QTest::newRow("continuation lines add to side B")
            << "cat\tgato\tx\n\tfelino\ty\n\tmichi\n"
            << false << QStringList{row("cat", "gato\r\nfelino\r\nmichi", "x")};
        QTest::newRow("a continuation fills an empty side B and empty attributes")
            << "cat\r\n\tgato\tx\r\n"
            << false << QStringList{row("cat", "gato", "x")};
        QTest::newRow("a continuation before the first row is dropped")
            << "\torphan\tz\ncat\tgato\n"
            << false << QStringList{row("cat", "gato")};
        QTest::newRow("blank lines of the sheet add empty lines to side B")
            << "a\tb\n\t\n\nc\td\n"
            << false << QStringList{row("a", "b\r\n\r\n"), row("c", "d")};
        QTest::newRow("Calc: a blank line between two continuations")
            << "cat\tgato\n\tfelino\n\t\t\n\tmichi\n"
            << true << QStringList{row("cat", "gato\r\nfelino\r\n\r\nmichi")};
        QTest::newRow("a blank line below an empty side B leaves it empty")
            << "cat\n\n\tgato\n"
            << false << QStringList{row("cat", "gato")};
        QTest::newRow("a blank line before the first row is dropped")
            << "\ncat\tgato\n"
            << false << QStringList{row("cat", "gato")};
        QTest::newRow("a CR of its own stays in the cell") << "a\rb\tc\n"
                                                           << false << QStringList{row("a\rb", "c")};
        QTest::newRow("nothing") << "" << true << QStringList{};
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(bool, calc);
        QFETCH(QStringList, rows);
        const SheetReader::Result r =
            SheetReader::split(text, calc ? SheetReader::CalcTsv : SheetReader::PlainText);
        QCOMPARE(r.status, SheetReader::Read);
        QCOMPARE(cells(r.rows), rows);
    }

    void limits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("cellCount");
        QString full;
        for (int i = 1; i <= SheetReader::MaxLines; ++i)
            full += QStringLiteral("w%1\tm\n").arg(i);
        QTest::newRow("30,000 lines") << full << int(SheetReader::Read) << SheetReader::MaxLines << 0 << 0;
        QTest::newRow("30,001 lines")
            << full + QStringLiteral("one more\tx\n") << int(SheetReader::TooManyLines) << 0 << 0 << 0;
        QTest::newRow("a line of five cells") << "a\tb\nc\td\te\tf\tg\nh\ti\n"
                                              << int(SheetReader::TooManyCells) << 0 << 2 << 5;
        QTest::newRow("a line of six cells")
            << "a\tb\tc\td\te\tf" << int(SheetReader::TooManyCells) << 0 << 1 << 6;
    }

    void limits()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(int, rows);
        QFETCH(int, line);
        QFETCH(int, cellCount);
        const SheetReader::Result r = SheetReader::split(text);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.rows.size(), rows);
        QCOMPARE(r.line, line);
        QCOMPARE(r.cells, cellCount);
    }

    // Calc's targets, alone and together, as its two plug-ins write them.
    void clipboardFromCalc_data()
    {
        QTest::addColumn<QByteArray>("tsv");
        QTest::addColumn<QByteArray>("utf8");  // text/plain;charset=utf-8
        QTest::addColumn<QByteArray>("utf16"); // text/plain;charset=utf-16
        QTest::addColumn<QStringList>("rows");
        const QStringList sheet{row("apple", "two\nlines", "tagsidea:=\"fruit\""),
                                row("\"starts", "ends\"\r\nmore"), row(Persian, "say \"hi\"\nthere"),
                                row("tab\there", "3.50", "2024-01-31"), row("\"quoted\"")};
        const QStringList sheetAsPlain{row("apple", "two lines", "tagsidea:=\"fruit\""),
                                       row("\"starts", "ends\"\r\nmore"), row(Persian, "say \"hi\" there"),
                                       row("tab here", "3.50", "2024-01-31"), row("\"quoted\"")};
        const QStringList block{row("apple", "two\nlines"), row("\"starts", "ends\"")};
        const QByteArray none;
        using namespace calc;
        QTest::newRow("X11: the sheet") << X11Tsv << X11Utf8 << none << sheet;
        QTest::newRow("GTK3: the sheet") << Gtk3Tsv << X11Utf8 << Gtk3Utf16 << sheet;
        QTest::newRow("GTK3: the sheet, UTF-16 targets only") << Gtk3Tsv << none << Gtk3Utf16 << sheet;
        QTest::newRow("X11: A1:B2") << X11BlockTsv << X11BlockUtf8 << none << block;
        QTest::newRow("GTK3: A1:B2") << Gtk3BlockTsv << X11BlockUtf8 << Gtk3BlockUtf16 << block;
        QTest::newRow("X11: one cell with a line break")
            << X11CellTsv << X11CellUtf8 << none << QStringList{row("two\nlines")};
        QTest::newRow("GTK3: one cell with a line break")
            << Gtk3CellTsv << X11CellUtf8 << Gtk3CellUtf16 << QStringList{row("two\nlines")};
        QTest::newRow("X11: one cell with quotes and a line break")
            << X11QuoteTsv << X11QuoteUtf8 << none << QStringList{row("say \"hi\"\nthere")};
        QTest::newRow("GTK3: one cell with quotes and a line break")
            << Gtk3QuoteTsv << X11QuoteUtf8 << Gtk3QuoteUtf16 << QStringList{row("say \"hi\"\nthere")};
        QTest::newRow("X11: one cell with a TAB")
            << X11TabTsv << X11TabUtf8 << none << QStringList{row("tab\there")};
        QTest::newRow("GTK3: one cell with a TAB")
            << Gtk3TabTsv << X11TabUtf8 << Gtk3TabUtf16 << QStringList{row("tab\there")};
        // Without Calc's own target, as another program offers text: the plain text's cells.
        QTest::newRow("plain UTF-8: the sheet") << none << X11Utf8 << none << sheetAsPlain;
        QTest::newRow("plain UTF-16: the sheet") << none << none << Gtk3Utf16 << sheetAsPlain;
        QTest::newRow("plain UTF-16: A1:B2")
            << none << none << Gtk3BlockUtf16
            << QStringList{row("apple", "two lines"), row("\"starts", "ends\"")};
        QTest::newRow("plain UTF-8: one cell")
            << none << X11CellUtf8 << none << QStringList{row("two\nlines")};
        QTest::newRow("plain UTF-16: one cell")
            << none << none << Gtk3QuoteUtf16 << QStringList{row("say \"hi\"\nthere")};
    }

    void clipboardFromCalc()
    {
        QFETCH(QByteArray, tsv);
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, utf16);
        QFETCH(QStringList, rows);
        QMimeData mime;
        if (!tsv.isEmpty())
            mime.setData(Tsv, tsv);
        if (!utf8.isEmpty())
            mime.setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
        if (!utf16.isEmpty())
            mime.setData(QStringLiteral("text/plain;charset=utf-16"), utf16);
        const SheetReader::Result r = SheetReader::split(SheetReader::clipboard(&mime));
        QCOMPARE(r.status, SheetReader::Read);
        QCOMPARE(cells(r.rows), rows);
    }

    // A target's encoding is told by its bytes.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const auto utf16 = [](const QString &t) {
            return QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
        };
        const QString te = QStringLiteral("\u062A\u062A"); // in UTF-16LE "*\x06*\x06", valid UTF-8
        QTest::newRow("UTF-8") << Persian.toUtf8() << Persian;
        QTest::newRow("UTF-8 of an even length") << QByteArray("abcd") << "abcd";
        QTest::newRow("UTF-16LE, no mark") << utf16(Persian) << Persian;
        QTest::newRow("UTF-16LE whose bytes are valid UTF-8") << utf16(te) << te;
        QTest::newRow("UTF-16LE, Latin") << utf16("a\tb\n") << "a\tb\n";
        QTest::newRow("UTF-16LE with its mark") << "\xFF\xFE" + utf16("ab") << "ab";
        QTest::newRow("UTF-16BE with its mark") << QByteArray("\xFE\xFF\0a\0b", 6) << "ab";
        QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + Persian.toUtf8() << Persian;
        QTest::newRow("UTF-8 ended by a NUL") << QByteArray("abc", 4) << "abc";
        QTest::newRow("UTF-16LE ended by a NUL") << utf16("ab\n") + QByteArray(2, '\0') << "ab\n";
        QTest::newRow("nothing") << QByteArray() << "";
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(SheetReader::decode(bytes), text);
    }

    void clipboardTooBig()
    {
        QMimeData mime;
        mime.setData(Tsv, QByteArray(SheetReader::MaxBytes + 1, 'x'));
        mime.setText(QStringLiteral("a\tb\n"));
        const SheetReader::Clipboard c = SheetReader::clipboard(&mime);
        QVERIFY(c.tooBig);
        QCOMPARE(SheetReader::split(c).status, SheetReader::TooBig);
        QCOMPARE(SheetReader::clipboard(nullptr).text, QString());
    }

    void rich()
    {
        const QString rtfCell =
            QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\ltrpar\\f0\\b own\\par}");
        QList<SheetRow> rows = sheet(QStringLiteral("کتاب \\par {x}\t") + rtfCell + QStringLiteral("\n"));
        QCOMPARE(rows.size(), 1);
        // Any cell but RTF arrives character for character; the RTF cell is read as RTF.
        QCOMPARE(rows[0].TextA, QStringLiteral("کتاب \\par {x}"));
        QCOMPARE(rows[0].TextB, QStringLiteral("own"));
        QCOMPARE(rows[0].RtfCells, qint16(2));
        QCOMPARE(lookOf(rows[0].RtfB).bold, std::optional<bool>(true));
        rows = sheet(QStringLiteral("\"two\nlines\"\t{\\RTF is text}\n"), SheetReader::CalcTsv);
        QCOMPARE(rows[0].TextA, QStringLiteral("two\r\nlines"));
        QCOMPARE(rows[0].TextB, QStringLiteral("{\\RTF is text}"));
        QCOMPARE(rows[0].RtfCells, qint16(0));
    }

    // A picture in a cell's rich text is no letter of the card's title or plain text, and a side
    // whose text holds a picture alone is no empty side B.
    void pictureInACell()
    {
        const QString picture = QStringLiteral("{\\pict\\pngblip\\picw4\\pich4 %1}")
                                    .arg(QString::fromLatin1(pngOf(QSize(4, 4)).toHex()));
        const QList<SheetRow> rows =
            sheet(QStringLiteral("{\\rtf1 cat %1 photo}\t{\\rtf1 %1}\n").arg(picture));
        QCOMPARE(rows.size(), 1);
        const SheetInsert::Result r = SheetInsert::insert(rows, [](const QString &) { return 0; });
        QVERIFY2(r.outcome.stored, qPrintable(r.outcome.failure));
        const QVariantMap cat = card(QStringLiteral("cat  photo"));
        QVERIFY(!cat.isEmpty());
        QCOMPARE(cat.value(QStringLiteral("qntext")).toString(), QStringLiteral("cat  photo"));
        QCOMPARE(cat.value(QStringLiteral("flashmod")).toInt() & 1, 1);
    }

    // ---- The attribute grammar ----

    void items_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("unclosed");
        QTest::addColumn<QString>("value");
        using A = SheetAttributes;
        QTest::newRow("a path keeps its case") << "ImageSideA:=\"/home/sara/Pics/Cat.jpg\"" << int(A::Image)
                                               << 0 << true << false << "/home/sara/Pics/Cat.jpg";
        QTest::newRow("backslashes of a path are slashes")
            << "audiosideb:=\"c:\\snd\\cat.mp3\"" << int(A::Audio) << 1 << true << false << "c:/snd/cat.mp3";
        QTest::newRow("side B's video")
            << "x videosideB:='/v.webm\" y" << int(A::Video) << 1 << true << false << "/v.webm";
        QTest::newRow("a group path in lower case")
            << "groupsidea:=\"Animals\\Pets\"" << int(A::Group) << 0 << true << false << "animals\\pets";
        QTest::newRow("tags in lower case")
            << "TAGSIDEA:=\"Easy|Noun\"" << int(A::Tag) << 0 << true << false << "easy|noun";
        QTest::newRow("groups are side A's only")
            << "groupsideb:=\"a\"" << int(A::Group) << 1 << false << false << "";
        QTest::newRow("no closing quote")
            << "imagesidea:=\"/x.jpg" << int(A::Image) << 0 << false << true << "";
        QTest::newRow("a name at the very end") << "imagesidea" << int(A::Image) << 0 << false << true << "";
        QTest::newRow("an empty value is none")
            << "imagesidea:=\"\"" << int(A::Image) << 0 << false << false << "";
        QTest::newRow("the first of two counts") << "imagesidea:=\"/1.png\" imagesidea:=\"/2.png\""
                                                 << int(A::Image) << 0 << true << false << "/1.png";
        QTest::newRow("inside a longer word")
            << "myimagesidea:=\"/a.png\"" << int(A::Image) << 0 << true << false << "/a.png";
        QTest::newRow("an in-text clip is not the side's sound")
            << "textaudiosidea1:=\"/t.mp3\" audiosidea:=\"/a.mp3\"" << int(A::Audio) << 0 << true << false
            << "/a.mp3";
        QTest::newRow("no item") << "answers:={a}" << int(A::Image) << 0 << false << false << "";
    }

    void items()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, side);
        QFETCH(bool, found);
        QFETCH(bool, unclosed);
        QFETCH(QString, value);
        const SheetAttributes::Item item = SheetAttributes::item(text, SheetAttributes::Key(key), side);
        QCOMPARE(item.found, found);
        QCOMPARE(item.unclosed, unclosed);
        QCOMPARE(item.value, value);
    }

    void clips()
    {
        const QString text = QStringLiteral("TextAudioSideA1:=\"/a.mp3\" textaudiosidea12:=\"/B.mp3\" "
                                            "textaudiosideb3:=\"/c.mp3\" textaudiosidea0:=\"/z.mp3\" "
                                            "textaudiosideax:=\"/z.mp3\" textaudiosidea123:=\"/z.mp3\" "
                                            "textaudiosidea4:=\"/open.mp3");
        const QList<SheetAttributes::Clip> a = SheetAttributes::clips(text, 0);
        QCOMPARE(a.size(), 2);
        QCOMPARE(a[0].number, 1);
        QCOMPARE(a[0].path, QStringLiteral("/a.mp3"));
        QCOMPARE(a[1].number, 12);
        QCOMPARE(a[1].path, QStringLiteral("/B.mp3"));
        const QList<SheetAttributes::Clip> b = SheetAttributes::clips(text, 1);
        QCOMPARE(b.size(), 1);
        QCOMPARE(b[0].number, 3);
    }

    // A long cell gives what a short one gives: an item whose path runs to a later item's quote,
    // and names without ":=" passed over.
    void clipsInALongCell()
    {
        const QString noise = QStringLiteral("TextAudioSideA").repeated(20000);
        const QString text = noise +
                             QStringLiteral(" textaudiosidea1:=\"/a.mp3\" textaudiosidea2:=\"/open ") +
                             noise + QStringLiteral("textaudiosidea3:=\"/c.mp3\"") + noise;
        const QList<SheetAttributes::Clip> a = SheetAttributes::clips(text, 0);
        QCOMPARE(a.size(), 3);
        QCOMPARE(a[0].path, QStringLiteral("/a.mp3"));
        QCOMPARE(a[1].number, 2);
        QCOMPARE(a[1].path, QStringLiteral("/open ") + noise + QStringLiteral("textaudiosidea3:="));
        QCOMPARE(a[2].number, 3);
        QCOMPARE(a[2].path, QStringLiteral("/c.mp3"));
        QVERIFY(SheetAttributes::clips(text, 1).isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QStringList>("unclosed");
        QTest::newRow("answers and the right one")
            << "answers:={cat|dog|cow} correctanswer:={cat}" << true << QStringList{"cat", "dog", "cow"}
            << "cat" << QStringList{};
        QTest::newRow("case and spaces kept")
            << "Answers:={ A b |C}" << true << QStringList{" A b ", "C"} << "" << QStringList{};
        QTest::newRow("an empty list is one empty answer")
            << "answers:={}" << true << QStringList{""} << "" << QStringList{};
        QTest::newRow("answers without their brace")
            << "answers:={a|b" << false << QStringList{} << "" << QStringList{"answers"};
        QTest::newRow("a right answer without its brace")
            << "answers:={a} correctanswer:={a" << true << QStringList{"a"} << ""
            << QStringList{"correctanswer"};
        QTest::newRow("the right one first") << "correctanswer:={dog} answers:={cat|dog}" << true
                                             << QStringList{"cat", "dog"} << "dog" << QStringList{};
        QTest::newRow("a right one alone is no choice")
            << "correctanswer:={dog}" << false << QStringList{} << "dog" << QStringList{};
        QTest::newRow("none") << "imagesidea:=\"/a.png\"" << false << QStringList{} << "" << QStringList{};
    }

    void answers()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(QStringList, answers);
        QFETCH(QString, correct);
        QFETCH(QStringList, unclosed);
        const SheetAttributes::Answers a = SheetAttributes::answers(text);
        QCOMPARE(a.found, found);
        QCOMPARE(a.answers, answers);
        QCOMPARE(a.correct, correct);
        QCOMPARE(a.unclosed, unclosed);
    }

    // ---- The insert ----

    // A small sheet with every kind of attribute, checked row by row and file by file.
    void insertEveryKind()
    {
        QTemporaryDir user;
        const QString home = user.path();
        writeFile(home + QStringLiteral("/Pics/Cat.JPG"), "picture");
        writeFile(home + QStringLiteral("/snd/Cat.mp3"), "sound");
        writeFile(home + QStringLiteral("/v/clip.webm"), "video");
        writeFile(home + QStringLiteral("/snd/t1.mp3"), "clip one");
        writeFile(home + QStringLiteral("/snd/t2.mp3"), "clip two");
        writeFile(home + QStringLiteral("/my.folder/pic"), "no extension");
        Database::exec(
            QStringLiteral("INSERT INTO flashcard(libraryid,flashcardnumber,title) VALUES(?,10,'old')"),
            {m_set});
        const int existingGroup = int(Database::insert(
            QStringLiteral("INSERT INTO [group](libraryid,groupname,parentgroup) VALUES(?,'animals',NULL)"),
            {m_set}));

        const QString longA = QString(3200, QLatin1Char('x'));
        const QString text =
            QStringLiteral(
                "cat\tgato\timagesidea:=\"%1/Pics/Cat.JPG\" audiosideb:=\"%1/snd/Cat.mp3\" "
                "videosidea:=\"%1/v/clip.webm\" groupsidea:=\"Animals\\Pets\" tagsidea:=\"Easy|Noun\" "
                "answers:={cat|dog|cow} correctanswer:={cat} textaudiosidea1:=\"%1/snd/t1.mp3\" "
                "textaudiosideb2:=\"%1/snd/t2.mp3\"\n"
                "dog\t\timagesideb:=\"%1/my.folder/pic\" groupsidea:=\"animals\\pets\" "
                "tagsidea:=\"noun\"\n"
                "bird\t\taudiosidea:=\"%1/missing.mp3\" imagesidea:=\"%1/snd\"\n"
                "%2\tlong\tanswers:={only}\n")
                .arg(home, longA);
        const QList<SheetRow> rows = sheet(text);
        QCOMPARE(rows.size(), 4);
        const SheetInsert::Result r = SheetInsert::insert(rows, [](const QString &) { return 0; });
        QVERIFY2(r.outcome.stored, qPrintable(r.outcome.failure));
        QCOMPARE(r.added, 4);
        QCOMPARE(r.skipped, 0);
        QCOMPARE(r.missingMedia, 2); // the missing sound, and a folder named as a picture
        QCOMPARE(r.notes.size(), 2);
        // Each path stands isolated left to right, so that a Persian line keeps its leading "/".
        QCOMPARE(r.notes[0],
                 QStringLiteral("Row 3: \u2066%1/snd\u2069 was not found; the card was added without it.")
                     .arg(home));
        QCOMPARE(
            r.notes[1],
            QStringLiteral("Row 3: \u2066%1/missing.mp3\u2069 was not found; the card was added without it.")
                .arg(home));

        // Row 1: media of both sides, in-text clips, group path under an existing group, tags, answers.
        const QVariantMap cat = card(QStringLiteral("cat"));
        const QString g = cat.value(QStringLiteral("guid")).toString();
        QVERIFY(IsGuid(g));
        QCOMPARE(cat.value(QStringLiteral("flashcardnumber")).toInt(), 11);
        QCOMPARE(cat.value(QStringLiteral("userid")).toInt(), appState().UserId());
        QCOMPARE(cat.value(QStringLiteral("qntext")).toString(), QStringLiteral("cat"));
        QCOMPARE(cat.value(QStringLiteral("anstext")).toString(), QString());
        QCOMPARE(cat.value(QStringLiteral("testmod")).toString(), QStringLiteral("Day{1,3,9}"));
        QCOMPARE(cat.value(QStringLiteral("boxnumber")).toInt(), 0);
        QCOMPARE(cat.value(QStringLiteral("lastaskdate")).toDouble(), SerialDate::today() - 1);
        QCOMPARE(cat.value(QStringLiteral("nextaskdate")).toDouble(), 0.0);
        QCOMPARE(cat.value(QStringLiteral("qnImage")).toString(),
                 QStringLiteral("qnImage") + g + QStringLiteral(".jpg"));
        QCOMPARE(cat.value(QStringLiteral("qnvideo")).toString(),
                 QStringLiteral("QnVideo") + g + QStringLiteral(".webm"));
        QCOMPARE(cat.value(QStringLiteral("ansaudio")).toString(),
                 QStringLiteral("AnsAudio") + g + QStringLiteral(".mp3"));
        QCOMPARE(cat.value(QStringLiteral("qnaudio")).toString(), QString());
        QCOMPARE(cat.value(QStringLiteral("qntype")).toInt(), 5);
        QCOMPARE(cat.value(QStringLiteral("anstype")).toInt(), 1);
        QCOMPARE(cat.value(QStringLiteral("flashmod")).toInt(), 3);
        QCOMPARE(readFile(store(MediaStore::Image, cat.value(QStringLiteral("qnImage")).toString())),
                 "picture");
        QCOMPARE(readFile(store(MediaStore::Video, cat.value(QStringLiteral("qnvideo")).toString())),
                 "video");
        QCOMPARE(readFile(store(MediaStore::Audio, cat.value(QStringLiteral("ansaudio")).toString())),
                 "sound");
        QCOMPARE(readFile(store(MediaStore::Audio, MediaStore::markerClipName(0, g, 1))), "clip one");
        QCOMPARE(readFile(store(MediaStore::Audio, MediaStore::markerClipName(1, g, 2))), "clip two");
        QString detail = QStringLiteral("<Creator Name=Sara>");
        for (const char *a : {"cat", "dog", "cow"})
            detail = AddDetailAnswer(detail, QLatin1String(a));
        QCOMPARE(cat.value(QStringLiteral("detail")).toString(),
                 SetDetailCorrectAnswer(detail, QStringLiteral("cat")));
        const int pets =
            Database::scalar(
                QStringLiteral("SELECT id FROM [group] WHERE groupname='pets' AND parentgroup=?"),
                {existingGroup})
                .toInt();
        QVERIFY(pets > 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM [group] WHERE libraryid=?"), {m_set}), 2);
        QCOMPARE(count(QStringLiteral("SELECT groupid FROM groupflashcard WHERE flashcardid=?"),
                       {cat.value("id")}),
                 pets);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM label WHERE libraryid=?"), {m_set}), 2);
        QCOMPARE(count(QStringLiteral(
                           "SELECT count(*) FROM labelflashcard l JOIN label t ON t.id=l.labelid "
                           "WHERE l.flashcardid=? AND t.labelname IN ('easy','noun') AND l.libraryid=?"),
                       {cat.value("id"), m_set}),
                 2);

        // Row 2: a picture from a folder with a dot, no extension; the same group path found again.
        const QVariantMap dog = card(QStringLiteral("dog"));
        QCOMPARE(dog.value(QStringLiteral("flashcardnumber")).toInt(), 12);
        QCOMPARE(dog.value(QStringLiteral("ansImage")).toString(),
                 QStringLiteral("ansImage") + dog.value(QStringLiteral("guid")).toString());
        QCOMPARE(readFile(store(MediaStore::Image, dog.value(QStringLiteral("ansImage")).toString())),
                 "no extension");
        QCOMPARE(dog.value(QStringLiteral("anstype")).toInt(), 5);
        QCOMPARE(dog.value(QStringLiteral("flashmod")).toInt(), 1); // side B has a picture
        QCOMPARE(count(QStringLiteral("SELECT groupid FROM groupflashcard WHERE flashcardid=?"),
                       {dog.value("id")}),
                 pets);

        // Row 3: the missing sound leaves its column empty; side B says nothing.
        const QVariantMap bird = card(QStringLiteral("bird"));
        QCOMPARE(bird.value(QStringLiteral("qnaudio")).toString(), QString());
        QCOMPARE(bird.value(QStringLiteral("qnImage")).toString(), QString());
        QCOMPARE(bird.value(QStringLiteral("flashmod")).toInt(), 0);

        // Row 4: side A's rich text in its text file.
        const QVariantMap big = card(longA);
        QCOMPARE(big.value(QStringLiteral("qnrtext")).toString(), QStringLiteral("File"));
        QCOMPARE(big.value(QStringLiteral("flashmod")).toInt(), 3);
        QCOMPARE(MediaStore::readTextFile(MediaStore::textFilePath(m_set, 0, big.value("guid").toString())),
                 rows[3].RtfA);
        QVERIFY(big.value(QStringLiteral("ansrtext")).toString().startsWith(QLatin1String("{\\rtf")));

        // Nothing but the store's own names, and no staging left.
        const QStringList files = filesUnder(MediaStore::setFolder(m_set));
        QCOMPARE(files.size(), 7);
        for (const QString &f : files)
            QVERIFY2(f.contains(g) || f.contains(dog.value("guid").toString()) ||
                         f.contains(big.value("guid").toString()),
                     qPrintable(f));
        QVERIFY(MediaStaging::folders(m_set).isEmpty());
    }

    void sameTitle_data()
    {
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QList<int>>("numbers");
        // The set has "cat" (enabled) and "dog" (disabled); the sheet: cat, dog, cat, bird, CAT.
        QTest::newRow("no, then yes to all")
            << QVariantList{0, 3} << QStringList{"dog", "cat", "bird", "CAT"} << QList<int>{12, 13, 14, 15};
        QTest::newRow("no to all") << QVariantList{2} << QStringList{"dog", "bird"} << QList<int>{12, 14};
        QTest::newRow("yes, yes, closed")
            << QVariantList{1, 1, QVariant()} << QStringList{"cat", "dog", "cat", "bird"}
            << QList<int>{11, 12, 13, 14};
    }

    void sameTitle()
    {
        QFETCH(QVariantList, answers);
        QFETCH(QStringList, added);
        QFETCH(QList<int>, numbers);
        Database::exec(
            QStringLiteral("INSERT INTO flashcard(libraryid,flashcardnumber,title) VALUES(?,10,'cat')"),
            {m_set});
        Database::exec(
            QStringLiteral(
                "INSERT INTO flashcard(libraryid,flashcardnumber,title,disabled) VALUES(?,3,'dog',1)"),
            {m_set});
        Prompt::queueAnswers(answers);
        const SheetInsert::Result r =
            SheetInsert::insert(sheet(QStringLiteral("cat\ta\ndog\tb\ncat\tc\nbird\td\nCAT\te\n")),
                                [](const QString &title) { return FrmMsgBoxAdd::ask(title); });
        QCOMPARE(r.added, added.size());
        QCOMPARE(r.skipped, 5 - added.size());
        for (const Prompt::Question &q : Prompt::asked()) {
            QCOMPARE(q.kind, Prompt::Modal);
            QCOMPARE(q.text.toLower(),
                     QStringLiteral(
                         "a card with this title is already in the set:\n\u2068cat\u2069\r\nadd this row "
                         "as a new card anyway?"));
        }
        QSqlQuery q = Database::query(
            QStringLiteral(
                "SELECT title, flashcardnumber FROM flashcard WHERE libraryid=? AND flashcardnumber>10 "
                "ORDER BY flashcardnumber"),
            {m_set});
        QStringList titles;
        QList<int> got;
        while (q.next()) {
            titles << q.value(0).toString();
            got << q.value(1).toInt();
        }
        QCOMPARE(titles, added);
        QCOMPARE(got, numbers);
    }

    void refusedRows()
    {
        QString tags;
        for (int i = 0; i <= SheetInsert::MaxTagNames; ++i)
            tags += QStringLiteral("t%1|").arg(i);
        tags.chop(1);
        const QString group =
            QStringLiteral("g\\").repeated(SheetInsert::MaxGroupNames) + QStringLiteral("last");
        const SheetInsert::Result r = SheetInsert::insert(
            sheet(QStringLiteral("a\tx\tanswers:={a|b\nb\tx\tanswers:={b} correctanswer:={b\n"
                                 "c\tx\ttagsidea:=\"%1\"\nd\tx\tgroupsidea:=\"%2\"\ne\tx\tanswers:={e}\n")
                      .arg(tags, group)),
            {});
        QCOMPARE(r.added, 1);
        QCOMPARE(r.skipped, 4);
        QCOMPARE(
            r.notes,
            (QStringList{
                QStringLiteral("Row 1: \u2066answers\u2069 has no closing brace; the row was left out."),
                QStringLiteral(
                    "Row 2: \u2066correctanswer\u2069 has no closing brace; the row was left out."),
                QStringLiteral("Row 3: more than \u2066100\u2069 tags; the row was left out."),
                QStringLiteral("Row 4: the group path holds more than \u2066101\u2069 names; the row was "
                               "left out.")}));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM label")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM [group]")), 0);
    }

    // Laid out right to left as the Persian message shows it, a note's path reads left to right
    // with its leading "/" first, and the Persian words stand on either side of it.
    void persianNotePathsReadWhole()
    {
        useShippedLanguage(QStringLiteral("fa"));
        const QString path = QStringLiteral("/tmp/no such folder/missing.mp3");
        const SheetInsert::Result r =
            SheetInsert::insert(sheet(QStringLiteral("bird\t\taudiosidea:=\"%1\"\n").arg(path)), {});
        useShippedLanguage(QStringLiteral("en"));
        QCOMPARE(r.notes.size(), 1);
        const QString note = r.notes.first();
        const qsizetype start = note.indexOf(path);
        QVERIFY(start > 0);

        QTextLayout layout(note, QApplication::font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        QCOMPARE(layout.lineCount(), 1);
        // Where a character's glyph stands on the line.
        const auto x = [&layout](qsizetype i) {
            const QList<QGlyphRun> runs = layout.glyphRuns(int(i), 1);
            return runs.isEmpty() || runs.first().positions().isEmpty()
                       ? -1.0
                       : runs.first().positions().first().x();
        };
        for (qsizetype i = start + 1; i < start + path.size(); ++i)
            QVERIFY2(x(i - 1) < x(i), qPrintable(QStringLiteral("at %1 of the path").arg(i - start)));
        // "Row" on the right of the path, "was not found" on its left.
        QVERIFY(x(0) > x(start + path.size() - 1));
        QVERIFY(x(note.size() - 2) < x(start));
    }

    // A failure in the middle leaves nothing: no card, group, tag or link, and no file.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<bool>("fileFails");
        QTest::newRow("the database refuses the third card") << false;
        QTest::newRow("the media store cannot be written") << true;
    }

    void failureLeavesNothing()
    {
        QFETCH(bool, fileFails);
        QTemporaryDir user;
        const QString picture = user.path() + QStringLiteral("/cat.png");
        writeFile(picture, "picture");
        Database::exec(
            QStringLiteral("INSERT INTO flashcard(libraryid,flashcardnumber,title) VALUES(?,1,'old')"),
            {m_set});
        if (fileFails) {
            // No folder can be made where the set's folder is a file.
            QVERIFY(QDir(MediaStore::setFolder(m_set)).removeRecursively());
            writeFile(MediaStore::setFolder(m_set).chopped(1), "in the way");
        } else
            Database::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON flashcard "
                                          "WHEN NEW.title='boom' BEGIN SELECT RAISE(ABORT,'refused'); END"));
        const QStringList before = filesUnder(MediaStore::setFolder(m_set));
        const SheetInsert::Result r = SheetInsert::insert(
            sheet(QStringLiteral("cat\tgato\timagesidea:=\"%1\" groupsidea:=\"a\\b\" tagsidea:=\"x\"\n"
                                 "%2\tlong\ttextaudiosideb1:=\"%1\"\nboom\tx\n")
                      .arg(picture, QString(3100, QLatin1Char('y')))),
            {});
        if (!fileFails)
            Database::exec(QStringLiteral("DROP TRIGGER refuse"));
        QVERIFY(!r.outcome.stored);
        QCOMPARE(r.outcome.fileFailed, fileFails);
        QCOMPARE(r.outcome.failure, fileFails ? picture : QStringLiteral("refused"));
        QCOMPARE(r.added, 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM flashcard")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM [group]")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM label")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM groupflashcard")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM labelflashcard")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM datavalues WHERE dataname LIKE 'mediastaging%'")),
                 0);
        QCOMPARE(filesUnder(MediaStore::setFolder(m_set)), before);
        QVERIFY(MediaStaging::folders(m_set).isEmpty());
        const QString message =
            GetLangText(QStringLiteral("sheetinsertfailed")).arg(StagedStore::failureText(r.outcome));
        QVERIFY(message.contains(fileFails ? picture : QStringLiteral("refused")));
    }

    // ---- The window ----

    // Reads a sheet through the clipboard as Calc leaves it, formats it and adds it.
    void windowFromCalc()
    {
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("cat gato\tthe cat\ndog\tel perro\n\tel can\nbird\tave\t\nfish\tpez\n"));
        mime->setData(Tsv, QStringLiteral(
                               "\"cat\ngato\"\tthe cat\ndog\tel perro\n\tel can\nbird\tave\n"
                               "fish\t{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\ltrpar\\f0\\i own\\par}\n")
                               .toUtf8());
        QApplication::clipboard()->setMimeData(mime);

        FrmAddExcel w;
        w.Timer1.stop();
        Prompt::queueAnswers({1});
        w.Timer1_Timer();
        QCOMPARE(Prompt::asked().first().text, GetLangText(QStringLiteral("%155%")));
        QCOMPARE(w.RowCount(), 4);
        QCOMPARE(w.CurrentRow, 1);
        QCOMPARE(w.SheetRows[0].TextA, QStringLiteral("cat\r\ngato"));
        QCOMPARE(w.SheetRows[1].TextB, QStringLiteral("el perro\r\nel can"));
        // The first formatting: side A Tahoma 18 bold centred, side B Tahoma 14 left.
        for (const SheetRow &r : std::as_const(w.SheetRows).mid(0, 3)) {
            const Look a = lookOf(r.RtfA), b = lookOf(r.RtfB);
            QCOMPARE(a.font, std::optional<QString>(QStringLiteral("Tahoma")));
            QCOMPARE(a.size, std::optional<double>(18));
            QCOMPARE(a.bold, std::optional<bool>(true));
            QCOMPARE(a.align, std::optional<int>(2));
            QCOMPARE(a.rtl, std::optional<bool>(false));
            QCOMPARE(b.font, std::optional<QString>(QStringLiteral("Tahoma")));
            QCOMPARE(b.size, std::optional<double>(14));
            QCOMPARE(b.bold, std::optional<bool>(false));
            QCOMPARE(b.align, std::optional<int>(0));
        }
        // A side that was RTF keeps its own formats.
        QCOMPARE(lookOf(w.SheetRows[3].RtfB).font, std::optional<QString>(QStringLiteral("Arial")));
        QCOMPARE(w.SheetRows[3].TextB, QStringLiteral("own"));
        // Row 1 is shown with every box at no change.
        QCOMPARE(w.RT1->Text(), QStringLiteral("cat\r\ngato"));
        QCOMPARE(w.CmbFont1->currentText(), GetLangText(QStringLiteral("%115%")));
        QCOMPARE(w.CmbBold2->currentIndex(), 2);
        QVERIFY(w.sideFormat(0).isEmpty() && w.sideFormat(1).isEmpty());
        QVERIFY(w.Label1->text().contains(QStringLiteral("1 (4)")));

        // An edit in a box goes to the row shown.
        w.Rt2->setText(QStringLiteral("the cat, edited"));
        QCOMPARE(w.SheetRows[0].TextB, QStringLiteral("the cat, edited"));

        Prompt::queueAnswers({1});
        w.CmdOK_Click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(Prompt::asked().last().text.contains(QStringLiteral("Cards added: 4. Rows left out: 0.")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM flashcard WHERE libraryid=?"), {m_set}), 4);
        QCOMPARE(card(QStringLiteral("cat")).value(QStringLiteral("qntext")).toString(),
                 QStringLiteral("cat\r\ngato"));
        QCOMPARE(card(QStringLiteral("cat")).value(QStringLiteral("ansrtext")).toString(),
                 w.SheetRows[0].RtfB);
    }

    // The closing note scrolls: it names every file not found, as far as its named limit, each
    // path cut in its middle when it is very long, and counts the rest.
    void closingNoteNamesTheMissingFiles()
    {
        const int rows = SheetInsert::MaxNotesNamed + 2;
        const QString longPath =
            QStringLiteral("/nowhere/") + QString(5000, QLatin1Char('p')) + QStringLiteral(".jpg");
        QString cells;
        for (int i = 1; i <= rows; ++i)
            cells += QStringLiteral("w%1\tx\timagesidea:=\"%2\"\n")
                         .arg(i)
                         .arg(i == 1 ? longPath : QStringLiteral("/nowhere/%1.jpg").arg(i));
        QApplication::clipboard()->setText(cells);
        FrmAddExcel w;
        w.Timer1.stop();
        Prompt::queueAnswers({1});
        w.Timer1_Timer();
        QCOMPARE(w.RowCount(), rows);
        Prompt::queueAnswers({1});
        w.CmdOK_Click();
        const QStringList lines = Prompt::asked().last().text.split(QLatin1Char('\n'));
        QStringList named;
        for (const QString &line : lines) {
            if (line.contains(QStringLiteral("/nowhere/")))
                named << line;
        }
        QCOMPARE(named.size(), SheetInsert::MaxNotesNamed);
        QVERIFY2(named.last().contains(QStringLiteral("/nowhere/%1.jpg").arg(SheetInsert::MaxNotesNamed)),
                 qPrintable(named.last()));
        QVERIFY(named.first().contains(QStringLiteral("/nowhere/pppp")));
        QVERIFY(named.first().contains(QChar(0x2026)));
        QVERIFY(named.first().size() < SheetInsert::MaxNoteDetail + 100);
        QCOMPARE(lines.last(), GetLangText(QStringLiteral("sheetmorenotes")).arg(2));
    }

    // Through the clipboard itself, every text target Calc offers at once, beside others.
    void windowReadsWhatCalcOffers_data()
    {
        QTest::addColumn<QByteArray>("tsv");
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("utf16");
        QTest::addColumn<QStringList>("sideA");
        QTest::addColumn<QStringList>("sideB");
        const QStringList sheetA{"apple", "\"starts", Persian, "tab\there", "\"quoted\""};
        const QStringList sheetB{"two\r\nlines", "ends\"\r\nmore", "say \"hi\"\r\nthere", "3.50", ""};
        const QStringList blockA{"apple", "\"starts"};
        const QStringList blockB{"two\r\nlines", "ends\""};
        using namespace calc;
        QTest::newRow("X11: the sheet") << X11Tsv << X11Utf8 << QByteArray() << sheetA << sheetB;
        QTest::newRow("GTK3: the sheet") << Gtk3Tsv << X11Utf8 << Gtk3Utf16 << sheetA << sheetB;
        QTest::newRow("X11: A1:B2") << X11BlockTsv << X11BlockUtf8 << QByteArray() << blockA << blockB;
        QTest::newRow("GTK3: A1:B2") << Gtk3BlockTsv << X11BlockUtf8 << Gtk3BlockUtf16 << blockA << blockB;
        QTest::newRow("GTK3: one cell")
            << Gtk3CellTsv << X11CellUtf8 << Gtk3CellUtf16 << QStringList{"two\r\nlines"} << QStringList{""};
    }

    void windowReadsWhatCalcOffers()
    {
        QFETCH(QByteArray, tsv);
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, utf16);
        QFETCH(QStringList, sideA);
        QFETCH(QStringList, sideB);
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<table><tr><td>not</td><td>this</td></tr></table>"));
        mime->setData(QStringLiteral("text/rtf"), "{\\rtf1 not this}");
        mime->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
        if (!utf16.isEmpty())
            mime->setData(QStringLiteral("text/plain;charset=utf-16"), utf16);
        mime->setText(QString::fromUtf8(utf8));
        mime->setData(Tsv, tsv);
        QApplication::clipboard()->setMimeData(mime);

        FrmAddExcel w;
        w.Timer1.stop();
        Prompt::queueAnswers({1});
        w.Timer1_Timer();
        QStringList a, b;
        for (const SheetRow &r : std::as_const(w.SheetRows)) {
            a << r.TextA;
            b << r.TextB;
        }
        QCOMPARE(a, sideA);
        QCOMPARE(b, sideB);
    }

    void windowDeclined()
    {
        QApplication::clipboard()->setText(QStringLiteral("a\tb\n"));
        FrmAddExcel w;
        w.Timer1.stop();
        Prompt::queueAnswers({2});
        w.Timer1_Timer();
        QCOMPARE(w.RowCount(), 0);
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void windowRefusesBadSheets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("five cells") << "a\tb\nc\td\te\tf\tg\n"
                                    << "Line 2 holds 5 cells.";
        QTest::newRow("no cells") << ""
                                  << "The clipboard holds no cells.";
    }

    void windowRefusesBadSheets()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QApplication::clipboard()->setText(text);
        FrmAddExcel w;
        w.Timer1.stop();
        Prompt::queueAnswers({1, 1});
        w.Timer1_Timer();
        QCOMPARE(w.RowCount(), 0);
        QVERIFY2(Prompt::asked().last().text.startsWith(message), qPrintable(Prompt::asked().last().text));
        // "Add" with no rows still ends with its message.
        Prompt::queueAnswers({1});
        w.CmdOK_Click();
        QVERIFY(Prompt::asked().last().text.startsWith(GetLangText(QStringLiteral("%243%"))));
    }

    // A choice formats the row shown at once; moving on shows the next row as stored and puts
    // every box back to no change, so "Apply to all" then changes nothing.
    void windowFormats()
    {
        QApplication::clipboard()->setText(
            QStringLiteral("one\tuno\ntwo\tdos\nthree\ttres \\ltrpar\nfour\tcuatro\n"));
        FrmAddExcel w;
        w.Timer1.stop();
        Prompt::queueAnswers({1});
        w.Timer1_Timer();
        w.setrtb(3, false);
        w.CmbBold1->setCurrentIndex(0);
        w.CmbTextDir2->setCurrentIndex(1);
        w.setrtb(w.CurrentRow, true);
        const SheetRow three = w.SheetRows[2];
        QCOMPARE(lookOf(three.RtfA).bold, std::optional<bool>(false));
        QCOMPARE(lookOf(three.RtfB).rtl, std::optional<bool>(true));
        // The direction never touches the text.
        QCOMPARE(three.TextB, QStringLiteral("tres \\ltrpar"));
        w.CmdNext_Click();
        QCOMPARE(w.CurrentRow, 4);
        QCOMPARE(w.RT1->Text(), QStringLiteral("four"));
        QVERIFY(w.sideFormat(0).isEmpty() && w.sideFormat(1).isEmpty());
        const QList<SheetRow> before = w.SheetRows;
        Prompt::queueAnswers({6});
        w.CmdApply_Click();
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(w.SheetRows[i].RtfA, before[i].RtfA);
        QCOMPARE(w.SheetRows[2].RtfB, three.RtfB);
        // ">" on the last row keeps it.
        w.CmdNext_Click();
        QCOMPARE(w.CurrentRow, 4);
        // Apply to all with a choice: every row, right to left by content for side B.
        w.CmbFontSize2->setCurrentText(QStringLiteral("40"));
        w.CmbTextDir2->setCurrentIndex(3);
        Prompt::queueAnswers({6});
        w.CmdApply_Click();
        for (const SheetRow &r : std::as_const(w.SheetRows))
            QCOMPARE(lookOf(r.RtfB).size, std::optional<double>(40));
    }

    // The buttons stay where they are whatever the length of the row's attribute text.
    void windowButtonsStayPut()
    {
        const QString longAttributes =
            QStringLiteral("imagesidea:=\"/home/sara/pictures/cat.jpg\" ").repeated(300);
        QApplication::clipboard()->setText(
            QStringLiteral("one\tuno\ttagsidea:=\"x\"\ntwo\tdos\t%1\nthree\ttres\n").arg(longAttributes));
        FrmAddExcel w;
        w.Timer1.stop();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Prompt::queueAnswers({1});
        w.Timer1_Timer();
        const auto places = [&w] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<QRect> r;
            for (QPushButton *b : {w.CmdPrev, w.CmdNext, w.CmdApply, w.CmdOk, w.CmdCancel})
                r << QRect(b->mapTo(&w, QPoint(0, 0)), b->size());
            return r;
        };
        const QList<QRect> first = places();
        w.CmdNext_Click();
        QCOMPARE(w.CurrentRow, 2);
        QCOMPARE(places(), first);
        // What is shown of a long attribute text is cut; the row keeps all of it.
        QVERIFY(w.Label2->text().size() < longAttributes.size());
        QCOMPARE(w.SheetRows[1].Attributes, longAttributes);
        w.CmdNext_Click();
        QCOMPARE(places(), first);
    }

    // In a side box Tab types a TAB; Ctrl+Tab moves on and Ctrl+Shift+Tab back; with no row to
    // edit, the boxes are read-only and Tab moves on.
    void windowKeys()
    {
        QApplication::clipboard()->setText(QStringLiteral("one\tuno\n"));
        FrmAddExcel w;
        w.Timer1.stop();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Prompt::queueAnswers({1});
        w.Timer1_Timer();
        w.RT1->setFocus();
        w.RT1->setSelStart(3);
        QTest::keyClick(w.RT1, Qt::Key_Tab);
        QVERIFY(w.RT1->hasFocus());
        QCOMPARE(w.SheetRows[0].TextA, QStringLiteral("one\t"));
        QTest::keyClick(w.RT1, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(w.CmbFont2->hasFocus());
        w.Rt2->setFocus();
        QTest::keyClick(w.Rt2, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.CmbBold2->hasFocus());
        w.Rt2->setFocus();
        QTest::keyClick(w.Rt2, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(w.CmdPrev->hasFocus());
        QCOMPARE(w.SheetRows[0].TextB, QStringLiteral("uno"));

        QApplication::clipboard()->setText(QString());
        FrmAddExcel empty;
        empty.Timer1.stop();
        empty.show();
        QVERIFY(QTest::qWaitForWindowActive(&empty));
        Prompt::queueAnswers({1, 1});
        empty.Timer1_Timer();
        QVERIFY(empty.RT1->isReadOnly());
        empty.RT1->setFocus();
        QTest::keyClick(empty.RT1, Qt::Key_Tab);
        QVERIFY(empty.CmbFont2->hasFocus());
        QCOMPARE(empty.RT1->Text(), QString());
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
        QApplication::clipboard()->setText(
            rtl ? QStringLiteral("کتاب\tbook\ttagsidea:=\"درس یک\"\nقلم\tpen\n")
                : QStringLiteral("book\tکتاب\ttagsidea:=\"lesson one\"\npen\tقلم\n"));
        const QStringList fonts = appState().FontList;
        appState().FontList =
            QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("D050000L [URW ]"),
                        QStringLiteral("Tahoma"), QStringLiteral("Noto Sans Arabic UI Condensed")};
        FrmAddExcel w;
        appState().FontList = fonts;
        w.Timer1.stop();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Prompt::queueAnswers({1});
        w.Timer1_Timer();
        QCOMPARE(w.layoutDirection() == Qt::RightToLeft, rtl);
        QCOMPARE(w.CmdOk->text(), rtl ? QStringLiteral("افزودن") : QStringLiteral("Add"));
        entriesWhole(w);
        // The row arrows point outward, as their places read: "previous" on the leading side points
        // back, "next" on the trailing side on. A right-to-left button draws a bracket mirrored.
        const auto drawn = [](const QPushButton *b) {
            const QChar c = b->text().size() == 1 ? b->text().at(0) : QChar();
            return b->isRightToLeft() && c.hasMirrored() ? c.mirroredChar() : c;
        };
        QCOMPARE(w.CmdPrev->x() > w.CmdNext->x(), rtl);
        QCOMPARE(drawn(w.CmdPrev), rtl ? QLatin1Char('>') : QLatin1Char('<'));
        QCOMPARE(drawn(w.CmdNext), rtl ? QLatin1Char('<') : QLatin1Char('>'));
        shot(w, QStringLiteral("addexcel-") + code);
        // The design size is its default, and it may be made smaller still.
        QVERIFY(w.minimumSizeHint().width() <= w.width() && w.minimumSizeHint().height() < w.height());
        w.resize(w.minimumSizeHint());
        QTest::qWait(10);
        entriesWhole(w);
        shot(w, QStringLiteral("addexcel-") + code + QStringLiteral("-small"));
        // The question about a title the set has.
        FrmMsgBoxAdd box;
        box.Label1->setText(GetLangText(QStringLiteral("%15%")) + QStringLiteral("\nbook\n") +
                            GetLangText(QStringLiteral("%2%")));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.CmdNoToAll->text(), rtl ? QStringLiteral("نه برای همه") : QStringLiteral("No to All"));
        shot(box, QStringLiteral("msgboxadd-") + code);
        appState().setLanguageMember(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestAddExcel)
#include "tst_addexcel.moc"
