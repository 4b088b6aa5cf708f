// What a card view says in the place of a metafile it does not show: why, in the interface
// language, with the bound the metafile passed or where the missing drawer was looked for.
#include "cards/mediastore.h"
#include "cardview/flashcard.h"
#include "core/appstate.h"
#include "core/languagetext.h"
#include "core/picturerefusaltext.h"
#include "platform/pictures/metafile.h"
#include "platform/widgets/messagelayout.h"
#include "platform/widgets/textdirection.h"
#include "support/metafiles.h"
#include "support/shippedlanguage.h"
#include "support/testdatafolder.h"
#include "support_cardview.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TstPictureRefusal : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    int m_set = 0;

private Q_SLOTS:
    void initTestCase()
    {
        m_set = openCardViewData(m_data);
        QVERIFY(m_set > 0);
        useShippedLanguage(QStringLiteral("en"));
    }

    void cleanupTestCase() { m_data.reset(); }

    // One refused for want of the drawer is drawn once the drawer is back. A drawing the backstop
    // ends is said to be too much work, as one the work bound refuses.
    void said_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("drawerThere");
        QTest::addColumn<QByteArray>("drawer"); // a script standing for the drawer, when given
        QTest::addColumn<QString>("said");      // %1: where the drawer was looked for
        const QString damaged = QStringLiteral("This picture cannot be shown: it is damaged.");
        const QString tooMuchWork = QStringLiteral(
            "This picture cannot be shown: drawing it takes more work than painting 192 million "
            "pixels, the most the program does for one picture.");
        QTest::newRow("damaged") << Metafiles::wmfCrashingItsReader() << true << QByteArray() << damaged;
        QTest::newRow("drawer asleep") << Metafiles::placeableWmf(40, 20, 96, Metafiles::wmfColours(40, 20))
                                       << true << QByteArray("exec sleep 600") << damaged;
        QTest::newRow("drawer ended by its processor time")
            << Metafiles::placeableWmf(40, 20, 96, Metafiles::wmfColours(40, 20)) << true
            << QByteArray("kill -XCPU $$") << tooMuchWork;
        QTest::newRow("not a picture")
            << QByteArray("not a picture at all") << true << QByteArray()
            << "This file cannot be shown: it is no picture of a format the program reads (JPEG, PNG, GIF, "
               "BMP, icon, TIFF, WebP, WMF or EMF).";
        QTest::newRow("too much work") << Metafiles::thickPenWmf() << true << QByteArray() << tooMuchWork;
        QTest::newRow("too many texts")
            << Metafiles::emf(QRect(0, 0, 40, 20),
                              Metafiles::emfGlyphTexts(5, 5, MetafileReader::MaxEmfTexts + 1))
            << true << QByteArray()
            << "This picture cannot be shown: it holds more than 2,000 texts, the most the program draws "
               "in one picture.";
        QTest::newRow("no drawer")
            << Metafiles::placeableWmf(40, 20, 96, Metafiles::wmfColours(40, 20)) << false << QByteArray()
            << "This picture cannot be shown: the program's metafile drawer %1 is missing or cannot be "
               "run, and no Windows metafile (WMF or EMF) is drawn without it. Install Morvik Quendal again, "
               "or put the drawer back in that place and allow it to be run; then show the card again.";
    }

    void said()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawerThere);
        QFETCH(QByteArray, drawer);
        QFETCH(QString, said);
        const QString realDrawer = MetafileReader::drawerProgram();
        const auto back = qScopeGuard([&] { qputenv("QUENDAL_METAFILE_DRAWER", realDrawer.toUtf8()); });
        QTemporaryDir elsewhere;
        const QString missing = elsewhere.filePath(QStringLiteral("drawmetafile"));
        if (!drawer.isEmpty()) {
            QFile script(missing);
            QVERIFY(script.open(QIODevice::WriteOnly) && script.write("#!/bin/sh\n" + drawer + "\n") > 0);
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            qputenv("QUENDAL_METAFILE_DRAWER", missing.toUtf8());
        }
        if (!drawerThere) {
            qputenv("QUENDAL_METAFILE_DRAWER", missing.toUtf8());
            QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("Metafiles are not drawn: the metafile drawer %1 is missing or "
                                          "cannot be run")
                               .arg(missing)));
        }
        const QString path =
            MediaStore::filePath(m_set, MediaStore::Image,
                                 QStringLiteral("refused-%1.wmf")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();

        FlashCard view;
        view.setFlashtype(QStringLiteral("4"));
        view.setImageFilename(path);
        QTRY_VERIFY_WITH_TIMEOUT(view.Image1->text() != GetLangText(QStringLiteral("picturedrawing")), 60000);
        QCOMPARE(view.Image1->text(), drawerThere ? said : pathsOnOwnLines(said.arg(isolatePath(missing))));
        if (drawerThere)
            return;
        // The drawer's path stands whole, on a line of its own, so that it can be copied and found.
        QVERIFY(view.Image1->text().split('\n').contains(isolatePath(missing)));
        qputenv("QUENDAL_METAFILE_DRAWER", realDrawer.toUtf8());
        view.setImageFilename(path);
        QTRY_COMPARE_WITH_TIMEOUT(view.Image1->pixmap().size(),
                                  QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2), 60000);
    }

    // The bounds are written as the interface language writes numbers: in a Persian text in
    // Persian digits, grouped as Persian groups them.
    void boundsInTheInterfaceDigits_data()
    {
        QTest::addColumn<int>("why");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("persian");
        QTest::newRow("too much work") << int(PictureRefusal::TooMuchWork) << "192 million"
                                       << "۱۹۲ میلیون";
        QTest::newRow("too many texts") << int(PictureRefusal::TooManyTexts) << "2,000 texts"
                                        << "۲٬۰۰۰ نوشته";
    }
    void boundsInTheInterfaceDigits()
    {
        QFETCH(int, why);
        QFETCH(QString, english);
        QFETCH(QString, persian);
        const auto back = qScopeGuard([] { useShippedLanguage(QStringLiteral("en")); });
        QVERIFY(PictureRefusalText(PictureRefusal(why)).contains(english));
        useShippedLanguage(QStringLiteral("fa"));
        const QString text = PictureRefusalText(PictureRefusal(why));
        QVERIFY2(text.contains(persian), qPrintable(text));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(text));
    }
};

QTEST_MAIN(TstPictureRefusal)
#include "tst_picturerefusal.moc"
