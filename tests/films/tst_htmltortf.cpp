#include "films/htmltortf.h"
#include "platform/clipboard/pastedhtml.h"
#include "platform/richtext/richtextbox.h"

#include <QMimeData>
#include <QTest>
#include <QTextDocument>

namespace {

constexpr int White = 0xFFFFFF;
constexpr int Red = 255;
constexpr int Blue = 255 * 65536;

// The box as the subtitle band hands it over: the text in, all of it white.
void prepare(RichTextBox &box, const QString &html)
{
    box.setText(html);
    box.selectAll();
    box.setSelColor(White);
    box.setSelBold(false);
    box.setSelItalic(false);
    box.setSelStart(0);
}

// "piece|property|value": the format of the first occurrence of piece in the box's text.
QString formatOf(RichTextBox &box, const QString &piece, const QString &property)
{
    const int at = int(box.Text().indexOf(piece));
    if (at < 0)
        return QStringLiteral("missing");
    box.setSelStart(at);
    box.setSelLength(int(piece.size()));
    const auto flag = [](std::optional<bool> v) {
        return v ? QString::number(int(*v)) : QStringLiteral("mixed");
    };
    if (property == QLatin1String("b"))
        return flag(box.SelBold());
    if (property == QLatin1String("i"))
        return flag(box.SelItalic());
    if (property == QLatin1String("u"))
        return flag(box.SelUnderline());
    if (property == QLatin1String("bullet"))
        return flag(box.SelBullet());
    if (property == QLatin1String("color"))
        return box.SelColor() ? QString::number(*box.SelColor()) : QStringLiteral("mixed");
    if (property == QLatin1String("font"))
        return box.SelFontName().value_or(QStringLiteral("mixed"));
    return QStringLiteral("?");
}

// Opens the paste handler to the test.
class PasteBox : public RichTextBox
{
public:
    using RichTextBox::insertFromMimeData;
};

} // namespace

class TstHtmlToRtf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convert_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("formats");

        const QString white = QString::number(White);
        const QString red = QString::number(Red);
        QTest::newRow("no markup") << "Hello world"
                                   << "Hello world" << QStringList{"Hello|b|0", "Hello|color|" + white};
        QTest::newRow("italic") << "<i>word</i> after"
                                << "word after" << QStringList{"word|i|1", "after|i|0"};
        QTest::newRow("bold, any case and blanks") << "< B >big</b > x"
                                                   << "big x" << QStringList{"big|b|1", "x|b|0"};
        QTest::newRow("font colour") << "<font color=\"#ff0000\">red</font> x"
                                     << "red x" << QStringList{"red|color|" + red, "x|color|" + white};
        QTest::newRow("font colour unquoted") << "<font color=#00FF00>g</font>"
                                              << "g" << QStringList{"g|color|" + QString::number(255 * 256)};
        QTest::newRow("font colour by name") << "<font color='red'>r</font> x"
                                             << "r x" << QStringList{"r|color|" + red, "x|color|" + white};
        QTest::newRow("font face") << "<font face=\"Courier New\">mono</font>"
                                   << "mono" << QStringList{"mono|font|Courier New"};
        QTest::newRow("font colour not hexadecimal") << "<font color=\"#zzzzzz\">z</font> y"
                                                     << "z y" << QStringList{"z|color|" + white};
        QTest::newRow("unclosed font runs to the last tag")
            << "a <font color=\"red\">b <i>c</i> d"
            << "a b c d"
            << QStringList{"a|color|" + white, "b|color|" + red, "c|color|" + red, "c|i|1",
                           "d|color|" + white};
        QTest::newRow("format after the last tag not applied") << "<i>tail"
                                                               << "tail" << QStringList{"tail|i|0"};
        QTest::newRow("unclosed tag cut") << "a < b"
                                          << "a <" << QStringList{};
        QTest::newRow("unknown tags removed") << "<u>x</u><p>y</p><div>z</div><br/>w"
                                              << "xy\r\nzw" << QStringList{"x|u|0"};
        QTest::newRow("line breaks") << "one<br>two</br>three"
                                     << "one\r\ntwo\r\nthree" << QStringList{};
        QTest::newRow("table") << "<tr><td>a</td><td>b</td></tr>"
                               << "a\tb\t\r\n"
                               << QStringList{};
        QTest::newRow("entities stay") << "fish &amp; chips"
                                       << "fish &amp; chips" << QStringList{};
        QTest::newRow("span bold") << "<span style=\"font-weight: bold\">S</span> t"
                                   << "S t" << QStringList{"S|b|1", "t|b|0"};
        QTest::newRow("span colour") << "<span style=\"color:#0000ff\">sea</span> x"
                                     << "sea x"
                                     << QStringList{"sea|color|" + QString::number(Blue), "x|color|" + white};
        QTest::newRow("dictionary link")
            << "see <a href='bword://cat'>the cat</a> now"
            << "see cat now"
            << QStringList{"cat|b|1", "cat|u|1", "cat|color|" + QString::number(Blue), "see|u|0", "now|b|0"};
        QTest::newRow("dictionary link in double quotes") << "<a href=\"bword://dog\">x</a>"
                                                          << "dog" << QStringList{"dog|u|1"};
        QTest::newRow("own link markers") << "x *^dog^* y"
                                          << "x dog y" << QStringList{"dog|u|1", "x|u|0"};
        QTest::newRow("style block") << "<STYLE>p { color: red }</style>text"
                                     << "text" << QStringList{};
        QTest::newRow("list items") << "<li>one</li><li>two"
                                    << "one\r\ntwo" << QStringList{"one|bullet|1", "two|bullet|1"};
        QTest::newRow("tags over a line break") << "<i>one\r\ntwo</i> x"
                                                << "one\r\ntwo x" << QStringList{"two|i|1", "x|i|0"};
        QTest::newRow("list items in other capitals") << "<LI>a<Li>b"
                                                      << "ab" << QStringList{"ab|bullet|1"};
        // Taking out a font element can make a link of what stood around it.
        QTest::newRow("a link that a font element broke")
            << "<b>x</b> <a hr<font></font>ef='bword://cat'>z</a>"
            << "x cat" << QStringList{"x|b|1", "cat|u|1"};
        QTest::newRow("Persian") << "<i>سلام</i> دنیا"
                                 << "سلام دنیا" << QStringList{"سلام|i|1", "دنیا|i|0"};
    }

    void convert()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QStringList, formats);
        RichTextBox box;
        prepare(box, html);
        HtmlToRtf(box);
        QCOMPARE(box.Text(), text);
        QCOMPARE(box.BulletIndent(), 240);
        for (const QString &f : formats) {
            const QStringList parts = f.split(QLatin1Char('|'));
            QCOMPARE(parts.at(0) + QLatin1Char('|') + parts.at(1) + QLatin1Char('|') +
                         formatOf(box, parts.at(0), parts.at(1)),
                     f);
        }
    }

    // A cue's tags are taken out in one edit of the box: its text is laid out once, not once a
    // tag (a cue of 36,000 characters took 25 seconds).
    void oneEdit()
    {
        RichTextBox box;
        QString cue;
        for (int i = 0; i < 300; ++i)
            cue += QStringLiteral("<i>so</i> <b>we</b> <font color=\"#ff0000\">meet</font> ");
        prepare(box, cue);
        int changes = 0;
        connect(box.document(), &QTextDocument::contentsChange, this, [&] { ++changes; });
        HtmlToRtf(box);
        QCOMPARE(changes, 1);
        QCOMPARE(box.Text(), QStringLiteral("so we meet ").repeated(300));
        QCOMPARE(formatOf(box, QStringLiteral("meet"), QStringLiteral("color")), QString::number(Red));
    }

    // Nothing named in the markup is loaded: the box holds no picture or link afterwards.
    void loadsNothing()
    {
        RichTextBox box;
        prepare(
            box,
            QStringLiteral(
                "<img src=\"file:///etc/passwd\"><link rel=stylesheet href=\"http://127.0.0.1:1/x.css\">a"));
        HtmlToRtf(box);
        QCOMPARE(box.Text(), QStringLiteral("a"));
        QVERIFY(!box.document()->toHtml().contains(QLatin1String("img")));
    }

    void attributes_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("double quotes") << " face=\"Arial\" size=3"
                                       << "face"
                                       << "Arial";
        QTest::newRow("single quotes, any case") << " FACE='Tahoma'"
                                                 << "face"
                                                 << "Tahoma";
        QTest::newRow("unquoted") << " size=3 face=x"
                                  << "size"
                                  << "3";
        QTest::newRow("missing") << " size=3"
                                 << "face"
                                 << "";
        QTest::newRow("unclosed quote") << " face=\"Arial"
                                        << "face"
                                        << "";
        QTest::newRow("colour") << " color=\"#102030\""
                                << "color" << QString::number(0x10 + 0x20 * 256 + 0x30 * 65536);
        QTest::newRow("colour by name") << " color=\"navy\""
                                        << "color" << QString::number(128 * 65536);
        QTest::newRow("colour missing") << " face=x"
                                        << "color"
                                        << "-1";
        QTest::newRow("colour too short") << " color=\"#fff\""
                                          << "color"
                                          << "-1";
    }

    void attributes()
    {
        QFETCH(QString, tag);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(GetHtmlAttribute(tag, name), value);
    }

    // HTML that a paste is offered alone (a web page's selection) is taken as formatted text, its
    // white space laid out and its character references read, at the caret: a heading ends its
    // line, and every list item has its bullet, whatever attributes a browser writes in it.
    void pastedAlone_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("formats"); // "piece|property|value"
        QTest::newRow("a browser's selection")
            << QByteArray("<html><body>\n<!--StartFragment--><b>Hello</b>\n   world&nbsp;&amp;&#32;more"
                          "<!--EndFragment-->\n</body></html>")
            << QStringLiteral("xHello world\u00A0& morey") << QStringList{"Hello|b|1", "world|b|0"};
        QTest::newRow("Persian, with a zero-width non-joiner")
            << QStringLiteral("<meta charset=\"utf-8\"><span>می&zwnj;خواهم</span><br><b>دوم</b>").toUtf8()
            << QStringLiteral("xمی\u200Cخواهم\r\nدومy") << QStringList{"دوم|b|1"};
        QTest::newRow("scripts and comments show nothing")
            << QByteArray("a<script>alert('<b>x</b>')</script> b<!-- <b>c</b> -->&lt;b&gt;")
            << QStringLiteral("xa b<b>y") << QStringList{"<b>|b|0"};
        QTest::newRow("a heading before a table")
            << QByteArray("<h2>Words &amp; tables</h2>\n<table><tr><td>apple</td><td>pear</td></tr></table>")
            << QStringLiteral("xWords & tables\r\napple\tpear\t\r\ny")
            << QStringList{"Words & tables|b|1", "apple|b|0"};
        QTest::newRow("list items with attributes")
            << QByteArray(
                   "<p>list</p>\n<ul>\n  <li style=\"margin-left: 0px;\">one</li>\n  <li>two</li>\n</ul>")
            << QStringLiteral("xlist\r\none\r\ntwo\r\ny")
            << QStringList{"one|bullet|1", "two|bullet|1", "list|bullet|0"};
        QTest::newRow("colours and faces")
            << QByteArray("<font color=\"red\" face=\"Courier New\">r</font><span style=\"color: #0000ff; "
                          "font-weight: bold\">s</span>t")
            << QStringLiteral("xrsty")
            << QStringList{"r|color|" + QString::number(Red), "r|font|Courier New",
                           "s|color|" + QString::number(Blue), "s|b|1", "t|b|0"};
        QTest::newRow("a face after letters that are longer in lower case")
            << (QStringLiteral("<font title=\"") + QString(40, QChar(0x0130)) +
                QStringLiteral("\" face=\"Courier New\">r</font>"))
                   .toUtf8()
            << QStringLiteral("xry") << QStringList{"r|font|Courier New"};
    }

    void pastedAlone()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, text);
        QFETCH(QStringList, formats);
        QMimeData data;
        data.setData(QStringLiteral("text/html"), html);
        PasteBox box;
        box.setText(QStringLiteral("xy"));
        box.setSelStart(1);
        box.insertFromMimeData(&data);
        QCOMPARE(box.Text(), text);
        for (const QString &f : formats) {
            const QStringList parts = f.split(QLatin1Char('|'));
            QCOMPARE(formatOf(box, parts.at(0), parts.at(1)), parts.at(2));
        }
        QCOMPARE(formatOf(box, QStringLiteral("y"), QStringLiteral("b")), QStringLiteral("0"));
    }

    void removeSpaces() { QCOMPARE(RemoveSpaces(QStringLiteral(" < b r > ")), QStringLiteral("<br>")); }
};

QTEST_MAIN(TstHtmlToRtf)
#include "tst_htmltortf.moc"
