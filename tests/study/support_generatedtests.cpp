#include "support_generatedtests.h"

#include "cards/flashcardrecord.h"
#include "cards/mediastore.h"
#include "core/appstate.h"
#include "core/database.h"
#include "core/serialdate.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/rtfwriter.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTextDocument>

QString optionTemplate()
{
    QString t = QStringLiteral("\n\nOPTIONS");
    for (int i = 0; i <= 9; ++i)
        t += QStringLiteral("\n(%1) ").arg(i);
    return t;
}

void setTestTexts()
{
    LanguageText &texts = appState().languageText;
    texts.setValue(QStringLiteral("%297%"), optionTemplate());
    texts.setValue(QStringLiteral("%225%"), QStringLiteral("Right!"));
    texts.setValue(QStringLiteral("%226%"), QStringLiteral("Wrong, it is:"));
    texts.setValue(QStringLiteral("%171%"), QStringLiteral("Card"));
    texts.setValue(QStringLiteral("%174%"), QStringLiteral("Answer of card"));
}

int addTextCard(const QString &sideA, const QString &sideB, int box, const QString &title, int flashmod)
{
    FlashCardRecord r;
    r.userid = appState().UserId();
    r.libraryid = appState().LibraryId();
    r.qnrtext = sideA;
    r.ansrtext = sideB;
    r.boxnumber = box;
    r.title = title.isEmpty() ? sideA.section(QLatin1Char('\r'), 0, 0) : title;
    r.flashmod = flashmod;
    r.nextaskdate = SerialDate::now() - 1;
    return r.insert();
}

int addPictureCard(const QString &title, const QString &picture, int size, int box)
{
    FlashCardRecord r;
    r.userid = appState().UserId();
    r.libraryid = appState().LibraryId();
    r.qnrtext = title;
    r.qnaudio = title + QStringLiteral(".mp3");
    r.ansrtext = QStringLiteral("meaning of ") + title;
    r.ansImage = picture;
    r.title = title;
    r.boxnumber = box;
    r.nextaskdate = SerialDate::now() - 1;
    if (size >= 0) {
        MediaStore::makeSetFolders(r.libraryid);
        QFile f(MediaStore::filePath(r.libraryid, MediaStore::Image, picture));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(size, 'p'));
    }
    return r.insert();
}

QList<int> addOptionCards(const QStringList &words, int box)
{
    QList<int> ids;
    for (const QString &w : words)
        ids << addTextCard(w, QStringLiteral("meaning of ") + w, box);
    return ids;
}

QString plainText(const QString &rtf)
{
    RichTextBox box;
    box.setTextRTF(rtf);
    return box.Text();
}

QString toRtf(const QString &text)
{
    RichTextBox box;
    box.setText(text);
    return box.TextRTF();
}

int cardBox(int id)
{
    return Database::scalar(QStringLiteral("SELECT boxnumber FROM flashcard WHERE id=?"), {id}).toInt();
}

QVariantList lastHistory(int id)
{
    QSqlQuery q = Database::query(QStringLiteral("SELECT boxnumber, answer, guid FROM flashcardhistory WHERE "
                                                 "flashcardid=? ORDER BY id DESC LIMIT 1"),
                                  {id});
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
}
