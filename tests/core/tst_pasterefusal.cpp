// What the program says of a paste it refused or that another program failed to hand over: in
// each shipped language a text of its own for every cause, naming the bound that was passed.
#include "core/pasterefusal.h"
#include "platform/prompt.h"
#include "platform/jpegreader.h"
#include "platform/pastelimits.h"
#include "platform/picture.h"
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
    void namesTheBound_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QStringList>("named"); // what the English text names
        const QList<std::tuple<const char *, Refusal, QStringList>> causes{
            {"text",
             {Refusal::TextBytes, PasteLimits::MaxTextBytes + 1, PasteLimits::MaxTextBytes, {}},
             {"4 MB"}},
            {"picture bytes",
             {Refusal::PictureBytes, PasteLimits::MaxPictureBytes + 1, PasteLimits::MaxPictureBytes, {}},
             {"64 MB"}},
            {"picture pixels",
             {Refusal::PicturePixels, -1, MaxPicturePixels, QSize(20000, 20000), MaxPictureSide},
             {"20000 x 20000", "67,108,864", "16,384"}},
            {"picture unreadable", {Refusal::PictureUnreadable, -1, 0, {}}, {"cannot be read"}},
            {"picture memory",
             {Refusal::PictureMemory, 206 * PasteLimits::MiB, JpegReader::MaxCoefficientBytes, {}},
             {"206 MB", "192 MB"}},
            {"no answer", {Refusal::NoAnswer, -1, PasteLimits::MaxReadSeconds, {}}, {"within 5 seconds"}},
            {"stopped", {Refusal::Stopped, -1, 0, {}}, {"stopped"}},
            {"broken off", {Refusal::BrokenOff, -1, 0, {}}, {"broke off"}},
            {"refused", {Refusal::Refused, -1, 0, {}}, {"refused"}},
            {"too many forms", {Refusal::TooManyForms, -1, 1024, {}}, {"1,024"}},
            {"dropped, no answer",
             {Refusal::NoAnswer, -1, PasteLimits::MaxReadSeconds, {}, 0, true},
             {"5 seconds"}},
            {"dropped, too many forms", {Refusal::TooManyForms, -1, 1024, {}, 0, true}, {"1,024"}},
        };
        for (const char *language : {"en", "fa"}) {
            for (const auto &[name, refusal, named] : causes)
                QTest::addRow("%s, %s", name, language) << QString::fromLatin1(language) << refusal << named;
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
        static const QRegularExpression notNumber(QStringLiteral("[^0-9,]+"));
        for (const QString &n : named) {
            // A Persian text names the same numbers in its own words.
            const QStringList wanted =
                language == QLatin1String("en") ? QStringList{n} : n.split(notNumber, Qt::SkipEmptyParts);
            for (const QString &w : wanted)
                QVERIFY2(text.contains(w), qPrintable(text + QStringLiteral(" lacks ") + w));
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
};

QTEST_MAIN(TstPasteRefusal)
#include "tst_pasterefusal.moc"
