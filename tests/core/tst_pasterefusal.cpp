// What the program says of a paste it refused or that another program failed to hand over: in
// each shipped language a text of its own for every cause, naming the bound that was passed.
#include "core/pasterefusal.h"
#include "platform/clipboard/pastelimits.h"
#include "platform/pictures/jpegreader.h"
#include "platform/pictures/picture.h"
#include "platform/widgets/prompt.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"

#include <QSet>
#include <QtTest>

using Refusal = PastedData::Refusal;
Q_DECLARE_METATYPE(Refusal)

class TstPasteRefusal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The numbers are written as the interface language writes them, all grouped alike: a Persian
    // text in Persian digits only.
    void namesTheBound_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QStringList>("named");
        const QList<std::tuple<const char *, Refusal, QStringList, QStringList>> causes{
            {"text",
             {Refusal::TextBytes, PasteLimits::MaxTextBytes + 1, PasteLimits::MaxTextBytes, {}},
             {"4 MB"},
             {"۴"}},
            {"picture bytes",
             {Refusal::PictureBytes, PasteLimits::MaxPictureBytes + 1, PasteLimits::MaxPictureBytes, {}},
             {"64 MB"},
             {"۶۴"}},
            {"picture pixels",
             {Refusal::PicturePixels, -1, MaxPicturePixels, QSize(20000, 20000), MaxPictureSide},
             {"20,000 x 20,000", "67,108,864", "16,384"},
             {"۲۰٬۰۰۰ در ۲۰٬۰۰۰", "۶۷٬۱۰۸٬۸۶۴", "۱۶٬۳۸۴"}},
            {"picture unreadable", {Refusal::PictureUnreadable, -1, 0, {}}, {"cannot be read"}, {}},
            {"picture memory",
             {Refusal::PictureMemory, 206 * PasteLimits::MiB, JpegReader::MaxCoefficientBytes, {}},
             {"206 MB", "192 MB"},
             {"۲۰۶", "۱۹۲"}},
            {"no answer",
             {Refusal::NoAnswer, -1, PasteLimits::MaxReadSeconds, {}},
             {"within 5 seconds"},
             {"۵ ثانیه"}},
            {"stopped", {Refusal::Stopped, -1, 0, {}}, {"stopped"}, {}},
            {"broken off", {Refusal::BrokenOff, -1, 0, {}}, {"broke off"}, {}},
            {"picture without room",
             {Refusal::PictureNoRoom, -1, PasteLimits::MaxTextBytes, QSize(4000, 3000)},
             {"4 MB", "does not fit"},
             {"۴ مگابایت"}},
            {"refused", {Refusal::Refused, -1, 0, {}}, {"refused"}, {}},
            {"too many forms", {Refusal::TooManyForms, -1, 1024, {}}, {"1,024"}, {"۱٬۰۲۴"}},
            {"dropped, no answer",
             {Refusal::NoAnswer, -1, PasteLimits::MaxReadSeconds, {}, 0, true},
             {"5 seconds"},
             {"۵ ثانیه"}},
            {"dropped, too many forms", {Refusal::TooManyForms, -1, 1024, {}, 0, true}, {"1,024"}, {"۱٬۰۲۴"}},
        };
        for (const auto &[name, refusal, english, persian] : causes) {
            QTest::addRow("%s, en", name) << QStringLiteral("en") << refusal << english;
            QTest::addRow("%s, fa", name) << QStringLiteral("fa") << refusal << persian;
        }
    }

    void namesTheBound()
    {
        QFETCH(QString, language);
        QFETCH(Refusal, refusal);
        QFETCH(QStringList, named);
        TestDataFolder folder;
        QVERIFY(folder.isValid());
        useShippedLanguage(language);
        const QString text = PasteRefusalText(refusal);
        QVERIFY2(!text.isEmpty() && !text.contains(QLatin1String("??")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1Char('%')), qPrintable(text)); // every number put in
        for (const QString &n : named)
            QVERIFY2(text.contains(n), qPrintable(text + QStringLiteral(" lacks ") + n));
        if (language == QLatin1String("fa")) {
            static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
            QVERIFY2(!text.contains(latinDigit), qPrintable(text));
        }
    }

    // Each cause is said in words of its own.
    void everyCauseHasItsOwnText()
    {
        TestDataFolder folder;
        QVERIFY(folder.isValid());
        for (const char *language : {"en", "fa"}) {
            useShippedLanguage(QString::fromLatin1(language));
            QSet<QString> texts;
            for (const Refusal::Kind kind : {Refusal::PictureUnreadable, Refusal::NoAnswer, Refusal::Stopped,
                                             Refusal::BrokenOff, Refusal::Refused, Refusal::TooManyForms})
                texts.insert(PasteRefusalText({kind, -1, 5, {}}));
            // Another program's failure in a drop is said as a drop's.
            for (const Refusal::Kind kind : {Refusal::NoAnswer, Refusal::Stopped, Refusal::BrokenOff,
                                             Refusal::Refused, Refusal::TooManyForms})
                texts.insert(PasteRefusalText({kind, -1, 5, {}, 0, true}));
            QCOMPARE(texts.size(), 11);
        }
    }

    // The message that ends a paste is read as an alert (the warning icon) under a caption that
    // names what failed, not the program's name alone.
    void saidAsAnAlert()
    {
        TestDataFolder folder;
        QVERIFY(folder.isValid());
        useShippedLanguage(QStringLiteral("en"));
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); });
        Prompt::clear();
        const Refusal refusal{Refusal::NoAnswer, -1, PasteLimits::MaxReadSeconds, {}};
        PastedData::refuse(refusal);
        Prompt::setAnswerer({});
        QCOMPARE(Prompt::asked().size(), 1);
        const Prompt::Question said = Prompt::asked().first();
        QCOMPARE(said.text, PasteRefusalText(refusal));
        QCOMPARE(said.buttons & 0x70, 48);
        QCOMPARE(said.title, QStringLiteral("Nothing pasted"));
    }

    // A refused drop is said once the handler of the drop has returned, never inside it; a
    // refused paste at once.
    void dropSaidAfterTheDrop()
    {
        TestDataFolder folder;
        QVERIFY(folder.isValid());
        useShippedLanguage(QStringLiteral("en"));
        Prompt::setAnswerer([](const Prompt::Question &) { return QVariant(1); });
        Prompt::clear();
        Refusal refusal{Refusal::BoxLength, 100000, 32767, {}};
        refusal.dropped = true;
        // The drop's handler: it runs in an event delivered by the loop, as a drop does.
        int askedInside = -1;
        QTimer::singleShot(0, this, [&] {
            PastedData::refuse(refusal);
            // A loop the handler runs (a read while the window paints) is still inside the drop.
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
            askedInside = int(Prompt::asked().size());
        });
        QTRY_COMPARE(int(Prompt::asked().size()), 1);
        QCOMPARE(askedInside, 0);
        QCOMPARE(Prompt::asked().first().title, QStringLiteral("Nothing dropped"));

        // A refusal made by any reader while a drop is handled is the drop's, whatever it says.
        Prompt::clear();
        refusal.dropped = false;
        QTimer::singleShot(0, this, [&] {
            const PastedData::InDrop inDrop;
            PastedData::refuse(refusal);
            askedInside = int(Prompt::asked().size());
        });
        QTRY_COMPARE(int(Prompt::asked().size()), 1);
        QCOMPARE(askedInside, 0);
        QCOMPARE(Prompt::asked().first().title, QStringLiteral("Nothing dropped"));

        Prompt::clear();
        PastedData::refuse(refusal);
        QCOMPARE(int(Prompt::asked().size()), 1);
        Prompt::setAnswerer({});
    }
};

QTEST_MAIN(TstPasteRefusal)
#include "tst_pasterefusal.moc"
