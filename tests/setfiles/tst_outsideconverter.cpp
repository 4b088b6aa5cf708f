// The outside converter's set file is found beside its input whatever capitals the converter gave
// its name, as a version 2 or a version 1 set file; one that stood there before the run is not
// taken for its work.
#include "support/testdatafolder.h"
#include "support_setfiles.h"

#include "core/settingsstore.h"
#include "setfiles/outsideconverter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace SetFileTest;

class TstOutsideConverter : public QObject
{
    Q_OBJECT

private slots:
    void outputNames_data()
    {
        QTest::addColumn<QString>("earlier"); // a file beside the input before the run
        QTest::addColumn<QString>("written"); // what the converter writes; empty: nothing
        QTest::addColumn<QString>("found");   // empty: no output
        QTest::newRow("as the program names it") << ""
                                                 << "notes.qdp2"
                                                 << "notes.qdp2";
        QTest::newRow("in capitals") << ""
                                     << "NOTES.QDP2"
                                     << "NOTES.QDP2";
        QTest::newRow("a version-1 set file") << ""
                                              << "Notes.qdp"
                                              << "Notes.qdp";
        QTest::newRow("beside an earlier one of other capitals") << "notes.qdp2"
                                                                 << "Notes.QDP2"
                                                                 << "Notes.QDP2";
        QTest::newRow("only an earlier one") << "NOTES.QDP2"
                                             << ""
                                             << "";
    }

    void outputNames()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, written);
        QFETCH(QString, found);
        TestDataFolder data;
        QTemporaryDir out;
        const QString input = out.filePath(QStringLiteral("notes.ldf"));
        writeFile(input, "foreign cards");
        if (!earlier.isEmpty()) {
            writeFile(out.filePath(earlier), "earlier");
            QFile f(out.filePath(earlier));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(
                f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        const QString script = out.filePath(QStringLiteral("convert"));
        QByteArray body = "exit 0";
        if (!written.isEmpty())
            body = "echo converted > \"${1%/*}/" + written.toUtf8() + '"';
        writeFile(script, "#!/bin/sh\n" + body + '\n');
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        SetDataValue(QLatin1String(OutsideConverter::PathSetting), script);

        const OutsideConverter::Result r = OutsideConverter::convert(input);
        if (found.isEmpty()) {
            QCOMPARE(int(r.outcome), int(OutsideConverter::Outcome::NoOutput));
            return;
        }
        QCOMPARE(int(r.outcome), int(OutsideConverter::Outcome::Converted));
        QCOMPARE(r.setFile, out.filePath(found));
    }
};

QTEST_MAIN(TstOutsideConverter)
#include "tst_outsideconverter.moc"
