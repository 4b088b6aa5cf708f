// The card view's media commands against a temporary data folder: what they write to the card's
// row and to the media store.
#include "cards/flashcardrecord.h"
#include "cards/flashcardside.h"
#include "cards/mainplayer.h"
#include "cards/mediastore.h"
#include "cardview/capturemodule.h"
#include "cardview/cardmediacommands.h"
#include "cardview/cardbutton.h"
#include "cardview/cardvideoplayer.h"
#include "core/appstate.h"
#include "core/corehooks.h"
#include "core/database.h"
#include "core/languagetext.h"
#include "core/picturerefusaltext.h"
#include "core/writefailuretext.h"
#include "platform/files/pathutils.h"
#include "platform/pictures/metafile.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/support_picturebytes.h"
#include "platform/richtext/richtextbox.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/screenreader.h"
#include "support/forgedpicture.h"
#include "support/hangguard.h"
#include "support/metafiles.h"
#include "support/shippedlanguage.h"
#include "support/smalldisk.h"
#include "support/testdatafolder.h"
#include "support/testpaths.h"
#include "support_cardview.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QAccessible>
#include <QtTest>

#include <cerrno>

namespace {
void loadSide(FlashCard &view, int id, int qnAns)
{
    FlashCardSide side = FlashCardRecord::load(id)->side(qnAns);
    side.reveal = true;
    side.silent = true;
    ShowFlashCardSide(view, side);
}

QString rtfOf(const QString &plain)
{
    return QStringLiteral("{\\rtf1\\ansi ") + plain + QLatin1Char('}');
}

QString guidOf(int id)
{
    return cardValue(id, QStringLiteral("guid")).toString();
}

QString storePath(MediaStore::Folder folder, const QString &name)
{
    return MediaStore::filePath(appState().LibraryId(), folder, name);
}

// A file of exactly `size` bytes.
QString writeFile(const QString &path, qint64 size, char fill = 'x')
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QByteArray(size, fill));
    return path;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString writePicture(const QString &path, int w, int h, const QColor &color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path) ? path : QString();
}

// A PNG of varied pixels, whose data takes several kilobytes.
QByteArray variedPng(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 91) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers the questions of one command: menus and windows by name, messages and file dialogs in
// order; records every message asked.
struct Answers
{
    QMap<QString, QVariant> modal; // menu or window name -> the item chosen / nothing
    QVariantList messages;         // answers of message boxes, in order
    QStringList files;             // answers of open dialogs, in order
    std::function<void(const QString &window, const QVariant &extra)> onWindow;
    QStringList asked; // message texts asked

    void install()
    {
        Prompt::setAnswerer([this](const Prompt::Question &q) -> QVariant {
            switch (q.kind) {
            case Prompt::Modal:
                if (onWindow)
                    onWindow(q.text, q.extra);
                return modal.value(q.text);
            case Prompt::OpenFile:
                return files.isEmpty() ? QString() : files.takeFirst();
            default:
                asked << q.text;
                return messages.isEmpty() ? QVariant(1) : messages.takeFirst();
            }
        });
    }
};
} // namespace

class TstCardMedia : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDataFolder> m_data;
    QTemporaryDir m_files; // picked files live outside the store
    int m_set = 0;
    Answers *m_answers = nullptr;

    int newCard(const QString &text = QStringLiteral("house"))
    {
        return storeCard(text, rtfOf(text), rtfOf(QStringLiteral("khaneh")));
    }

    QString outside(const QString &name) const { return m_files.filePath(name); }

    // A drop onto the side, and what it does once the drop has returned.
    static void drop(FlashCard &view, const QMimeData *data, bool onCover)
    {
        view.DropData(data, onCover);
        QTest::qWait(1);
    }

    // Puts data on the side through the picture menu's Paste (the clipboard takes it) or as a
    // drop (and deletes it).
    void pasteOrDrop(FlashCard &view, QMimeData *data, bool pasted)
    {
        if (pasted) {
            QGuiApplication::clipboard()->setMimeData(data);
            m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("MnuPastImage"));
            view.CmdAddImage->click();
        } else {
            drop(view, data, false);
            delete data;
        }
    }

public:
    static void initMain() { SmallDisk::enter(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_set = openCardViewData(m_data);
        QVERIFY(m_set > 0);
    }

    void cleanupTestCase()
    {
        Prompt::setAnswerer({});
        m_data.reset();
    }

    void init()
    {
        appState().StarWords = false;
        appState().MaxImageFileSize = 1000000;
        appState().MaxAudioFileSize = 10000000;
        appState().MaxVideoFileSize = 100000000;
        delete m_answers;
        m_answers = new Answers;
        m_answers->install();
        Prompt::clear();
    }

    void cleanup()
    {
        Prompt::setAnswerer({});
        delete m_answers;
        m_answers = nullptr;
    }

    void pictureFile_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("storedTail");
        QTest::newRow("side A png") << 0 << "leaf.png"
                                    << ".png";
        QTest::newRow("side B jpg") << 1 << "leaf.jpg"
                                    << ".jpg";
        // A longer extension is kept whole, with its dot.
        QTest::newRow("jpeg from the dialog") << 0 << "photo.jpeg"
                                              << ".jpeg";
    }

    // A picture file from the picture menu: copied under the side's name, named in the row, shown
    // with the text (layout 1 becomes 5), and the card's last edit stamped.
    void pictureFile()
    {
        QFETCH(int, side);
        QFETCH(QString, fileName);
        QFETCH(QString, storedTail);
        const int id = newCard();
        const QString source = writePicture(outside(fileName), 40, 30, Qt::green);
        QVERIFY(!source.isEmpty());
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, side);
        QCOMPARE(view.flashtype(), QStringLiteral("1"));

        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("AddImageMnu"));
        m_answers->files << source;
        view.CmdAddImage->click();

        const QString prefix = side == 0 ? QStringLiteral("qnImage") : QStringLiteral("ansImage");
        const QString name = prefix + guidOf(id) + storedTail;
        QCOMPARE(cardValue(id, prefix).toString(), name);
        QVERIFY(QFile::exists(storePath(MediaStore::Image, name)));
        QCOMPARE(view.ImageFilename(), storePath(MediaStore::Image, name));
        QCOMPARE(cardValue(id, side == 0 ? QStringLiteral("qntype") : QStringLiteral("anstype")).toInt(), 5);
        QCOMPARE(view.flashtype(), QStringLiteral("5"));
        QVERIFY(cardValue(id, QStringLiteral("lastedit")).toDouble() > 0);
        QVERIFY(view.CmdImage1->isVisibleTo(&view));
        QVERIFY(m_answers->asked.isEmpty());
        // The dialog offers every picture extension, each pattern once.
        QString filter;
        for (const Prompt::Question &q : Prompt::asked()) {
            if (q.kind == Prompt::OpenFile)
                filter = q.extra.toString();
        }
        QCOMPARE(filter, QStringLiteral("Image Files (*.gif *.jpg *.jpeg *.bmp *.png)"));
    }

    // The media buttons' menus open under their button, in the view's direction, whether the
    // button was pressed from the keyboard or by a screen reader, whose press returns first.
    void mediaMenusOpenUnderTheirButton_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("rightToLeft");
        for (const char *menu : {"AImageMnu", "AAudioMnu", "AVideoMnu"}) {
            QTest::addRow("%s", menu) << menu << false;
            QTest::addRow("%s, right to left", menu) << menu << true;
        }
    }
    void mediaMenusOpenUnderTheirButton()
    {
        QFETCH(QString, menu);
        QFETCH(bool, rightToLeft);
        InstallScreenReaderText();
        const int id = newCard();
        RecordingHost host;
        QWidget window;
        window.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        FlashCard view(&host);
        view.setParent(&window);
        loadSide(view, id, 0);
        window.resize(600, 400);
        view.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAbstractButton *button =
            menu == QLatin1String("AImageMnu")   ? static_cast<QAbstractButton *>(view.CmdAddImage)
            : menu == QLatin1String("AAudioMnu") ? static_cast<QAbstractButton *>(view.CmdAddAudio)
                                                 : static_cast<QAbstractButton *>(view.CmdVideo2);
        QVERIFY(button->isVisible());
        QList<QPoint> places;
        QList<QRect> buttons; // where the button stood when its menu opened
        QList<Qt::LayoutDirection> directions;
        m_answers->onWindow = [&](const QString &name, const QVariant &) {
            if (name != menu)
                return;
            QMenu *shown = nullptr;
            for (QWidget *w : QApplication::allWidgets()) {
                if (w->objectName() == name && qobject_cast<QMenu *>(w))
                    shown = static_cast<QMenu *>(w);
            }
            QVERIFY(shown);
            places << shown->pos();
            buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            directions << shown->layoutDirection();
        };
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QCOMPARE(places.size(), 0);
        QTRY_COMPARE(places.size(), 1);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_COMPARE(places.size(), 2);
        for (int i = 0; i < places.size(); ++i) {
            QCOMPARE(places.at(i).y(), buttons.at(i).bottom() + 1);
            if (rightToLeft)
                QVERIFY(places.at(i).x() <= buttons.at(i).right());
            else
                QCOMPARE(places.at(i).x(), buttons.at(i).left());
            QCOMPARE(directions.at(i), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        }
    }

    void sizeLimits_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("extension");
        QTest::newRow("picture") << "AImageMnu"
                                 << "AddImageMnu"
                                 << "qnImage"
                                 << ".png";
        QTest::newRow("audio") << "AAudioMnu"
                               << "AddAudioMnu"
                               << "qnaudio"
                               << ".mp3";
        QTest::newRow("video") << "AVideoMnu"
                               << "AddVideoFile"
                               << "qnvideo"
                               << ".mp4";
    }

    // A file of exactly the limit is refused with its message and leaves row and store alone; one
    // byte less is stored.
    void sizeLimits()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, column);
        QFETCH(QString, extension);
        appState().MaxImageFileSize = 5000;
        appState().MaxAudioFileSize = 5000;
        appState().MaxVideoFileSize = 5000;
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        auto open = [&] {
            if (menu == QLatin1String("AImageMnu"))
                view.CmdAddImage->click();
            else if (menu == QLatin1String("AAudioMnu"))
                view.CmdAddAudio->click();
            else
                view.CmdVideo2->click();
        };

        // A picture, that it may be taken: a PNG whose file goes on past its end.
        const auto sized = [&](const QString &name, qint64 size) {
            QByteArray bytes = extension == QLatin1String(".png") ? variedPng(8, 8) : QByteArray();
            bytes += QByteArray(size - bytes.size(), 'x');
            QFile f(outside(name + extension));
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == size ? f.fileName() : QString();
        };
        m_answers->modal.insert(menu, item);
        m_answers->files << sized(QStringLiteral("big"), 5000);
        open();
        QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("%105%"))});
        QCOMPARE(cardValue(id, column).toString(), QString());
        for (auto folder : {MediaStore::Image, MediaStore::Audio, MediaStore::Video})
            QVERIFY(
                QDir(MediaStore::folderPath(m_set, folder)).entryList({"*" + guidOf(id) + "*"}).isEmpty());

        m_answers->asked.clear();
        m_answers->files << sized(QStringLiteral("small"), 4999);
        open();
        QVERIFY(m_answers->asked.isEmpty());
        QVERIFY(cardValue(id, column).toString().endsWith(guidOf(id) + extension));
    }

    // The layout bits as media come and go, in the view and in the row.
    void layoutBits()
    {
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        m_answers->modal.insert(QStringLiteral("AVideoMnu"), QStringLiteral("AddVideoFile"));
        m_answers->files << writeFile(outside(QStringLiteral("clip.mp4")), 10);
        view.CmdVideo2->click();
        QCOMPARE(cardValue(id, QStringLiteral("qntype")).toInt(), 3);

        // A picture on a video side: picture and text.
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("AddImageMnu"));
        m_answers->files << writePicture(outside(QStringLiteral("p.png")), 8, 8, Qt::red);
        view.CmdAddImage->click();
        QCOMPARE(cardValue(id, QStringLiteral("qntype")).toInt(), 5);
        const QString picture = view.ImageFilename();
        QVERIFY(QFile::exists(picture));

        // Deleting the picture leaves a text side; its file goes.
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("DeleteImageMnu"));
        m_answers->messages << 6;
        view.CmdAddImage->click();
        QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("%33%"))});
        QCOMPARE(cardValue(id, QStringLiteral("qntype")).toInt(), 1);
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), QString());
        QCOMPARE(view.flashtype(), QStringLiteral("1"));
        QVERIFY(!QFile::exists(picture));
        QVERIFY(view.ImageFilename().isEmpty());

        // Deleting the video: the clip and its name go; the side shows its text.
        const QString video = view.Videofilename();
        QVERIFY(QFile::exists(video));
        m_answers->asked.clear();
        m_answers->modal.insert(QStringLiteral("DVideoMnu"), QStringLiteral("DeleteVideoMnu"));
        m_answers->messages << 6;
        emit view.CmdVideo1->mouseUp(2);
        QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("%37%"))});
        QCOMPARE(cardValue(id, QStringLiteral("qnvideo")).toString(), QString());
        QVERIFY(!QFile::exists(video));
        QCOMPARE(cardValue(id, QStringLiteral("qntype")).toInt(), 1);
    }

    void replaceByDrop_data()
    {
        QTest::addColumn<int>("deleteAnswer");
        QTest::addColumn<QString>("newExtension");
        QTest::newRow("yes, yes, other extension") << 6 << ".png";
        QTest::newRow("yes, no, other extension") << 7 << ".png";
        QTest::newRow("yes, no, same extension") << 7 << ".jpg";
    }

    // A dropped picture file on a side with a picture asks to replace it, then to delete the old
    // one. Either way the new picture is stored and the old file does not stay behind.
    void replaceByDrop()
    {
        QFETCH(int, deleteAnswer);
        QFETCH(QString, newExtension);
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        view.InsertImageFile(writePicture(outside(QStringLiteral("old.jpg")), 8, 8, Qt::red));
        const QString old = view.ImageFilename();
        QVERIFY(QFile::exists(old));

        m_answers->messages << 6 << deleteAnswer;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(
            writePicture(outside(QStringLiteral("new") + newExtension), 9, 9, Qt::blue))});
        drop(view, &data, false);

        QCOMPARE(m_answers->asked,
                 (QStringList{GetLangText(QStringLiteral("%195%")), GetLangText(QStringLiteral("%33%"))}));
        const QString name = QStringLiteral("qnImage") + guidOf(id) + newExtension;
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), name);
        const QString stored = storePath(MediaStore::Image, name);
        QCOMPARE(view.ImageFilename(), stored);
        QCOMPARE(LoadImageFile(stored).width(), 9);
        if (old != stored)
            QVERIFY(!QFile::exists(old));
    }

    // Refusing to replace keeps everything as it was.
    void replaceRefused()
    {
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        view.InsertImageFile(writePicture(outside(QStringLiteral("keep.jpg")), 8, 8, Qt::red));
        const QString before = cardValue(id, QStringLiteral("qnImage")).toString();
        m_answers->messages << 7;
        view.InsertImageFile(writePicture(outside(QStringLiteral("other.png")), 9, 9, Qt::blue));
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), before);
        QVERIFY(QFile::exists(view.ImageFilename()));
    }

    // What a drop carries decides what it does.
    void drops()
    {
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        QStringList opened;
        coreHooks().showAddCard = [&](const AddCardOpening &o) { opened << o.sideA; };

        // A bitmap and a file: the bitmap, as ".jpg".
        QImage red(12, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        QMimeData both;
        both.setImageData(red);
        both.setUrls(
            {QUrl::fromLocalFile(writePicture(outside(QStringLiteral("ignored.png")), 4, 4, Qt::blue))});
        drop(view, &both, false);
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(),
                 QStringLiteral("qnImage") + guidOf(id) + ".jpg");
        QVERIFY(!QFile::exists(m_data->path() + "tempimg.jpg"));

        // A wave file is ignored, also when the drop gives its path as text too.
        QMimeData wave;
        wave.setUrls({QUrl::fromLocalFile(writeFile(outside(QStringLiteral("a.wav")), 10))});
        wave.setText(QUrl::fromLocalFile(outside(QStringLiteral("a.wav"))).toString());
        drop(view, &wave, false);
        QCOMPARE(cardValue(id, QStringLiteral("qnaudio")).toString(), QString());
        QVERIFY(opened.isEmpty());

        // An MP3 file becomes the side's clip and plays.
        QMimeData mp3;
        mp3.setUrls({QUrl::fromLocalFile(writeFile(outside(QStringLiteral("Say.MP3")), 10))});
        drop(view, &mp3, false);
        QCOMPARE(cardValue(id, QStringLiteral("qnaudio")).toString(),
                 QStringLiteral("QnAudio") + guidOf(id) + ".mp3");

        // A text opens the add-card window, from any side and from the cover.
        QMimeData text;
        text.setText(QStringLiteral("a new word"));
        drop(view, &text, false);
        drop(view, &text, true);
        QCOMPARE(opened, (QStringList{"a new word", "a new word"}));
        coreHooks().showAddCard = nullptr;
    }

    // The media commands change nothing on a side that is not editable in the current set.
    void gate()
    {
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        view.setLibraryID(m_set + 1000);
        view.CmdAddImage->click(); // an unexpected menu question would abort
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(writePicture(outside(QStringLiteral("g.png")), 4, 4, Qt::blue))});
        drop(view, &data, false);
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), QString());
        QVERIFY(Prompt::asked().isEmpty());
    }

    // A recording becomes the side's clip; no recording stores nothing; a side with a clip is not
    // recorded again.
    void recording()
    {
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 1);
        QByteArray recorded;
        m_answers->onWindow = [&](const QString &window, const QVariant &extra) {
            if (window != QLatin1String("FrmRecord"))
                return;
            QCOMPARE(extra.toString(), m_data->path() + "temprecord.mp3");
            QVERIFY(!QFile::exists(extra.toString())); // an old recording never passes for a new one
            if (!recorded.isEmpty())
                writeFile(extra.toString(), recorded.size());
        };
        view.RecAudioMnu_Click();
        QCOMPARE(cardValue(id, QStringLiteral("ansaudio")).toString(), QString());

        recorded = QByteArray(300, 'r');
        view.RecAudioMnu_Click();
        const QString name = QStringLiteral("AnsAudio") + guidOf(id) + ".mp3";
        QCOMPARE(cardValue(id, QStringLiteral("ansaudio")).toString(), name);
        QCOMPARE(QFileInfo(storePath(MediaStore::Audio, name)).size(), 300);

        int windows = 0;
        m_answers->onWindow = [&](const QString &, const QVariant &) { ++windows; };
        view.RecAudioMnu_Click();
        QCOMPARE(windows, 0);
    }

    // A clip added onto a disk that fills before it or inside its last part: the card keeps no
    // clip, nothing is left in the store, and the message says the disk is full and names the
    // clip's file.
    void audioFileOnFullDisk_data()
    {
        QTest::addColumn<int>("point");
        QTest::newRow("no room") << int(SmallDisk::NoRoom);
        QTest::newRow("inside the last chunk") << int(SmallDisk::InsideLastChunk);
    }

    void audioFileOnFullDisk()
    {
        QFETCH(int, point);
        SKIP_WITHOUT_SMALL_DISK();
        const int id = newCard();
        const QString folder = MediaStore::folderPath(m_set, MediaStore::Audio);
        SmallDisk::Mount disk(folder, 1 << 20);
        QVERIFY(disk.isMounted());
        QVERIFY(disk.leaveRoom(SmallDisk::roomAt(SmallDisk::Point(point), SmallDisk::pages(10030))));
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        m_answers->modal.insert(QStringLiteral("AAudioMnu"), QStringLiteral("AddAudioMnu"));
        m_answers->files << writeFile(outside(QStringLiteral("said.mp3")), 10030);
        view.CmdAddAudio->click();
        const QString name = QStringLiteral("QnAudio") + guidOf(id) + ".mp3";
        QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("cardmediafailed")) + '\n' +
                                               WriteFailureText(folder + name, ENOSPC)});
        QCOMPARE(cardValue(id, QStringLiteral("qnaudio")).toString(), QString());
        QCOMPARE(SmallDisk::tree(folder).keys(), QStringList());
    }

    void markerClips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("number");
        QTest::newRow("first clip") << "house"
                                    << "<01)" << 1;
        QTest::newRow("after 03 and 07") << "a <03) b <07) c"
                                         << "<08)" << 8;
    }

    // An audio file into the text: a marker at the caret, saved with the text, and the clip
    // under its number.
    void markerClips()
    {
        QFETCH(QString, text);
        QFETCH(QString, marker);
        QFETCH(int, number);
        const int id = newCard(text);
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        m_answers->modal.insert(QStringLiteral("AAudioMnu"), QStringLiteral("InsertAudioFileMnu"));
        m_answers->files << writeFile(outside(QStringLiteral("clip.mp3")), 20);
        view.CmdAddAudio->click();
        QVERIFY(view.text().contains(marker));
        QVERIFY(cardValue(id, QStringLiteral("qnrtext")).toString().contains(marker));
        const QString clip = MediaStore::markerClipName(0, guidOf(id), number);
        QVERIFY(clip.endsWith(QStringLiteral("_%1.mp3").arg(number)));
        QVERIFY(QFile::exists(storePath(MediaStore::Audio, clip)));
        QVERIFY(view.Locked());
    }

    // Recording into the text needs a stored card.
    void recordIntoUnsavedText()
    {
        FlashCardSide fresh;
        fresh.guid = NewGuid();
        fresh.libraryId = m_set;
        fresh.reveal = true;
        fresh.silent = true;
        RecordingHost host;
        FlashCard view(&host);
        ShowFlashCardSide(view, fresh);
        view.media().InsertRecordAudioMnu->trigger();
        QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("%102%"))});
    }

    // A capture becomes the side's picture as JPEG, with the host minimised meanwhile; a cancelled
    // capture stores nothing.
    void capture()
    {
        const int id = newCard();
        RecordingHost host;
        host.state = 2;
        FlashCard view(&host);
        loadSide(view, id, 0);
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("CaptureImageMnu"));
        QSize asked;
        m_answers->onWindow = [&](const QString &window, const QVariant &extra) {
            if (window == QLatin1String("FrmCapture"))
                asked = extra.toSize();
        };
        view.CmdAddImage->click();
        QCOMPARE(asked, QSize(6000, 5000));
        QCOMPARE(host.callsOf("windowState "), (QStringList{"windowState 1", "windowState 2"}));
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), QString());

        m_answers->onWindow = [&](const QString &window, const QVariant &) {
            if (window == QLatin1String("FrmCapture")) {
                QImage shot(30, 20, QImage::Format_RGB32);
                shot.fill(Qt::yellow);
                CapturedPicture() = shot;
            }
        };
        view.CmdAddImage->click();
        const QString name = QStringLiteral("qnImage") + guidOf(id) + ".jpg";
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), name);
        QCOMPARE(LoadImageFile(storePath(MediaStore::Image, name)).size(), QSize(30, 20));
        QVERIFY(!QFile::exists(m_data->path() + "tempimg.jpg"));
    }

    // A capture whose JPEG reaches the limit is refused and leaves its working file.
    void captureTooLarge()
    {
        appState().MaxImageFileSize = 10;
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("CaptureImageMnu"));
        m_answers->onWindow = [&](const QString &window, const QVariant &) {
            if (window == QLatin1String("FrmCapture")) {
                QImage shot(30, 20, QImage::Format_RGB32);
                shot.fill(Qt::yellow);
                CapturedPicture() = shot;
            }
        };
        view.CmdAddImage->click();
        QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("%105%"))});
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), QString());
        QVERIFY(QFile::exists(m_data->path() + "tempimg.jpg"));
    }

    // Pasting without a picture on the clipboard says so.
    void pasteWithoutPicture()
    {
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("MnuPastImage"));
        view.CmdAddImage->click();
        QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("%187%"))});
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), QString());
    }

    // A picture refused, pasted or dropped, stores nothing and is said for its cause: past its
    // bound of pixels, or of memory, or no picture that can be read; never taken for no picture,
    // nor said to have too many pixels when it has few.
    void pictureRefused_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said"); // a pattern of what is said
        const QString pixels = QRegularExpression::escape(
            QStringLiteral("The picture to paste is 20,000 x 20,000 pixels; a card takes pictures of at most "
                           "67,108,864 pixels, with no side longer than 16,384 pixels."));
        QTest::newRow("pasted, 20,000 x 20,000") << true << pngClaiming(20000, 20000) << pixels;
        QTest::newRow("dropped, 20,000 x 20,000") << false << pngClaiming(20000, 20000) << pixels;
        // 122 bytes for 16 x 16 pixels, whose strip lies past the end of the file.
        QTest::newRow("pasted, a TIFF that cannot be read")
            << true << PictureBytes::tiffWithStrip(4096, 32, 1, 16, 16)
            << QRegularExpression::escape(
                   QStringLiteral("The picture to paste cannot be read: it is damaged, or "
                                  "of a kind of its format that is not read."));
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        QTest::newRow("pasted, a progressive JPEG past its memory")
            << true << PictureBytes::progressiveClaiming(red, 12000, 9000)
            << QStringLiteral("Reading the picture to paste would take [0-9]+ MB of memory; a card takes "
                              "pictures that take at most 192 MB to read\\.");
    }
    void pictureRefused()
    {
        QFETCH(bool, pasted);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        useShippedLanguage(QStringLiteral("en"));
        auto *data = new QMimeData;
        data->setData(QStringLiteral("image/png"), bytes);
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        pasteOrDrop(view, data, pasted);
        QCOMPARE(m_answers->asked.size(), 1);
        QVERIFY2(QRegularExpression(QLatin1Char('^') + said + QLatin1Char('$'))
                     .match(m_answers->asked.first())
                     .hasMatch(),
                 qPrintable(m_answers->asked.first()));
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), QString());
    }

    // A picture file chosen for a side that cannot be shown is refused at the choice, whichever
    // way it was chosen, and said with its cause; the side keeps its picture, and nothing is asked
    // of a picture it would replace.
    void chosenPictureRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("why");
        const QByteArray png = variedPng(64, 48);
        QByteArray damaged = png;
        for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 16; ++i)
            damaged[i] = char(damaged.at(i) ^ 0x5A);
        QTest::newRow("cut in half, from the picture menu")
            << "menu"
            << "half.png" << png.left(png.size() / 2) << int(PictureRefusal::CutShort);
        QTest::newRow("cut in half, dropped")
            << "drop"
            << "half.png" << png.left(png.size() / 2) << int(PictureRefusal::CutShort);
        QTest::newRow("cut in half, from the add window")
            << "add"
            << "half.png" << png.left(png.size() / 2) << int(PictureRefusal::CutShort);
        QTest::newRow("damaged, whole") << "menu"
                                        << "damaged.png" << damaged << int(PictureRefusal::Damaged);
        QTest::newRow("20,000 x 20,000 pixels")
            << "drop"
            << "large.png" << pngClaiming(20000, 20000) << int(PictureRefusal::TooLarge);
        QTest::newRow("text under a picture's name")
            << "menu"
            << "words.png" << QByteArray("not a picture at all") << int(PictureRefusal::NotPicture);
        QTest::newRow("a WMF of more work than a picture may take")
            << "menu"
            << "slow.wmf" << Metafiles::slowWmf() << int(PictureRefusal::TooMuchWork);
    }

    void chosenPictureRefused()
    {
        QFETCH(QString, road);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(int, why);
        useShippedLanguage(QStringLiteral("en"));
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        // The picture menu offers a file only to a side without a picture; the other roads
        // replace one.
        const bool menu = road == QLatin1String("menu");
        if (!menu)
            view.InsertImageFile(writePicture(outside(QStringLiteral("earlier.jpg")), 8, 8, Qt::red));
        const QString earlier = view.ImageFilename();
        const QString earlierName = cardValue(id, QStringLiteral("qnImage")).toString();
        const QByteArray earlierBytes = bytesOf(earlier);
        QCOMPARE(earlierBytes.isEmpty(), menu);

        QFile file(outside(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        if (menu) {
            m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("AddImageMnu"));
            m_answers->files << file.fileName();
            view.CmdAddImage->click();
        } else if (road == QLatin1String("add")) {
            view.AddImageFlashcard(file.fileName());
        } else {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file.fileName())});
            drop(view, &data, false);
        }
        QTRY_COMPARE(m_answers->asked, QStringList{PictureRefusalText(PictureRefusal(why))});
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), earlierName);
        QCOMPARE(view.ImageFilename(), earlier);
        QCOMPARE(bytesOf(earlier), earlierBytes);
        QCOMPARE(cardValue(id, QStringLiteral("qntype")).toInt(), menu ? 1 : 5);
    }

    void metafileAsBitmap_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("dropped WMF") << "image/x-wmf"
                                     << "two-colours.wmf" << false;
        QTest::newRow("dropped EMF") << "application/x-openoffice-emf;windows_formatname=\"Image EMF\""
                                     << "two-colours.emf" << false;
        QTest::newRow("pasted EMF") << "image/x-emf"
                                    << "two-colours.emf" << true;
    }

    // A metafile dropped or pasted is stored as a bitmap of what it draws (red, its right half
    // blue), as any other picture from a drop or the clipboard.
    void metafileAsBitmap()
    {
        QFETCH(QString, format);
        QFETCH(QString, fixture);
        QFETCH(bool, pasted);
        QFile file(TestPaths::fixtures() + "/metafiles/" + fixture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto *data = new QMimeData;
        data->setData(format, file.readAll());
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        pasteOrDrop(view, data, pasted);
        QVERIFY(m_answers->asked.isEmpty());
        const QString name = QStringLiteral("qnImage") + guidOf(id) + ".jpg";
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), name);
        const QImage stored = LoadImageFile(storePath(MediaStore::Image, name));
        // A WMF is drawn at the size a card shows it, an EMF at its own.
        QCOMPARE(stored.size(), fixture.endsWith(QLatin1String(".wmf"))
                                    ? QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2)
                                    : QSize(200, 100));
        const QColor left = stored.pixelColor(stored.width() / 4, stored.height() / 2);
        const QColor right = stored.pixelColor(stored.width() * 3 / 4, stored.height() / 2);
        QVERIFY(left.red() > 200 && left.blue() < 60);
        QVERIFY(right.blue() > 200 && right.red() < 60);
    }

    void pictureIntoText_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("inserted");
        QTest::newRow("fits") << 100 << true;
        QTest::newRow("too wide") << 400 << false; // above 8000 hundredths of a millimetre
    }

    // A picture file into the text is saved with the text; the clipboard keeps what it held.
    void pictureIntoText()
    {
        QFETCH(int, width);
        QFETCH(bool, inserted);
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        QGuiApplication::clipboard()->setText(QStringLiteral("keep me"));
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("ImageFromFileTextMnu"));
        m_answers->files << writePicture(outside(QStringLiteral("in.png")), width, 50, Qt::cyan);
        view.CmdAddImage->click();
        QCOMPARE(cardValue(id, QStringLiteral("qnrtext")).toString().contains(QLatin1String("\\pict")),
                 inserted);
        QCOMPARE(m_answers->asked.contains(GetLangText(QStringLiteral("%121%"))), !inserted);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
        QVERIFY(view.Locked());
    }

    // The paint program edits a working copy, given to it as one argument, and what it saved
    // becomes the side's picture.
    void paint()
    {
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        const QString painted = writePicture(outside(QStringLiteral("painted.png")), 16, 12, Qt::magenta);
        const QString script = outside(QStringLiteral("paint.sh"));
        const QString given = outside(QStringLiteral("given.jpg"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n[ \"$#\" = 1 ] || exit 3\ncp \"$1\" \"" + given.toUtf8() + "\"\ncp \"" +
                    painted.toUtf8() + "\" \"$1\"\n");
        }
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        appState().EditImageProgram = script;
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("MnuPaintToFlashCard"));
        view.CmdAddImage->click();
        const QString name = QStringLiteral("qnImage") + guidOf(id) + ".jpg";
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), name);
        QCOMPARE(LoadImageFile(storePath(MediaStore::Image, name)).size(), QSize(16, 12));
        // A side without a picture hands the editor a white page to draw on.
        const QImage page = LoadImageFile(given);
        QVERIFY(!page.isNull());
        QCOMPARE(QColor(page.pixel(10, 10)), QColor(Qt::white));

        // A paint program closed without saving stores nothing: one that returns at once may have
        // handed the picture to a window of its own, and the user, asked, leaves it.
        const int other = newCard();
        FlashCard second(&host);
        loadSide(second, other, 0);
        appState().EditImageProgram = QStringLiteral("/bin/true");
        m_answers->asked.clear();
        second.CmdAddImage->click();
        QCOMPARE(cardValue(other, QStringLiteral("qnImage")).toString(), QString());
        QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("imageeditorhandedoff"))});

        // Without an editor, or with one that is gone, the command says so and stores nothing.
        for (const QString &editor : {QString(), outside(QStringLiteral("gone.sh"))}) {
            appState().EditImageProgram = editor;
            m_answers->asked.clear();
            second.CmdAddImage->click();
            QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("noimageeditor"))});
            QCOMPARE(cardValue(other, QStringLiteral("qnImage")).toString(), QString());
        }
        appState().EditImageProgram.clear();
    }

    // A metafile, which paint programs do not open, is handed to the paint program as the picture
    // it draws: the drawing the card view waits for is waited for, not started again, while the
    // window goes on painting; one known not to draw gives a white page and is not drawn again.
    void paintMetafile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("being drawn") << Metafiles::placeableWmf(200, 100, 96, Metafiles::wmfColours(200, 100))
                                     << true;
        QTest::newRow("cannot be drawn") << Metafiles::wmfCrashingItsReader() << false;
    }

    void paintMetafile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawn);
        const int id = newCard();
        const QString name = QStringLiteral("paint%1.wmf").arg(id);
        {
            QFile f(storePath(MediaStore::Image, name));
            QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        QVERIFY(Database::exec(QStringLiteral("UPDATE flashcard SET qnImage=?, qntype=4 WHERE id=?"),
                               {name, id}));
        const int runs = MetafileReader::drawerRuns();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        QCOMPARE(view.Image1->text(), GetLangText(QStringLiteral("picturedrawing")));
        if (!drawn)
            QTRY_COMPARE_WITH_TIMEOUT(view.Image1->text(), GetLangText(QStringLiteral("picturedamaged")),
                                      60000);

        const QString given = outside(QStringLiteral("given%1.jpg").arg(id));
        const QString script = outside(QStringLiteral("paint.sh"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\ncp \"$1\" \"" + given.toUtf8() + "\"\n");
        }
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        appState().EditImageProgram = script;
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("MnuPaintToFlashCard"));
        view.CmdAddImage->click();
        appState().EditImageProgram.clear();
        QCOMPARE(MetafileReader::drawerRuns(), runs + 1);
        const QImage page = LoadImageFile(given);
        QCOMPARE(page.size(),
                 drawn ? QSize(MetafileBounds::ShownSide, MetafileBounds::ShownSide / 2) : QSize(480, 360));
        const QColor left = page.pixelColor(page.width() / 4, page.height() / 3);
        QCOMPARE(left.red() > 200 && left.blue() < 60, drawn);
    }

    // The paint program is handed the stored picture file itself, not the picture as shrunk for
    // showing, and the side's file changes only when the program changed it: a picture larger than
    // any card shows stays as it was unless painted.
    void paintStoredPicture_data()
    {
        QTest::addColumn<QByteArray>("editing"); // what the paint program does to "$1"
        QTest::addColumn<bool>("painted");
        QTest::newRow("closed without saving") << QByteArray() << false;
        QTest::newRow("saved as it was") << QByteArray("touch \"$1\"\n") << false;
        QTest::newRow("painted") << QByteArray("cp \"$PAINTED\" \"$1\"\n") << true;
    }

    void paintStoredPicture()
    {
        QFETCH(QByteArray, editing);
        QFETCH(bool, painted);
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("AddImageMnu"));
        m_answers->files << writePicture(outside(QStringLiteral("original.png")), 4200, 4100, Qt::darkCyan);
        view.CmdAddImage->click();
        const QString name = QStringLiteral("qnImage") + guidOf(id) + ".png";
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), name);
        const QByteArray original = bytesOf(storePath(MediaStore::Image, name));
        QVERIFY(!original.isEmpty());

        const QString newPicture = writePicture(outside(QStringLiteral("new.png")), 16, 12, Qt::magenta);
        const QString given = outside(QStringLiteral("given"));
        const QString script = outside(QStringLiteral("paint.sh"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nPAINTED=\"" + newPicture.toUtf8() + "\"\ncp \"$1\" \"" + given.toUtf8() +
                    "\"\nprintf %s \"$1\" > \"" + given.toUtf8() + ".path\"\n" + editing);
        }
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        appState().EditImageProgram = script;
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("MnuPaintToFlashCard"));
        view.CmdAddImage->click();
        appState().EditImageProgram.clear();

        QCOMPARE(bytesOf(given), original);
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), name);
        QCOMPARE(bytesOf(storePath(MediaStore::Image, name)), painted ? bytesOf(newPicture) : original);
        // An editor that returned at once unsaved may have handed the picture on: the user is
        // asked, and, leaving it, the working copy stays where the editor may still save.
        const QString handed = QString::fromUtf8(bytesOf(given + QStringLiteral(".path")));
        QVERIFY(handed.startsWith(m_data->path()) && handed.endsWith(QLatin1String(".png")));
        QCOMPARE(QFile::exists(handed), !painted);
        QCOMPARE(m_answers->asked.size(), painted ? 0 : 1);
    }

    // An editor that hands the picture to a copy of itself already open returns at once; what the
    // user saves there later still reaches the card once the user says it is saved.
    void paintHandedOff()
    {
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("AddImageMnu"));
        m_answers->files << writePicture(outside(QStringLiteral("first.png")), 40, 30, Qt::darkCyan);
        view.CmdAddImage->click();
        const QString name = QStringLiteral("qnImage") + guidOf(id) + ".png";
        QCOMPARE(cardValue(id, QStringLiteral("qnImage")).toString(), name);

        const QString newPicture = writePicture(outside(QStringLiteral("later.png")), 16, 12, Qt::magenta);
        const QString script = outside(QStringLiteral("handoff.sh"));
        const QString handedPath = outside(QStringLiteral("handoff.path"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The copy already open saves a moment after this one has returned.
            f.write("#!/bin/sh\nprintf %s \"$1\" > \"" + handedPath.toUtf8() + "\"\n(sleep 1; cp \"" +
                    newPicture.toUtf8() + "\" \"$1\") >/dev/null 2>&1 &\n");
        }
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        appState().EditImageProgram = script;
        m_answers->modal.insert(QStringLiteral("AImageMnu"), QStringLiteral("MnuPaintToFlashCard"));
        QString working; // the copy the editor was handed
        const QByteArray wanted = [&] {
            QFile f(newPicture);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        Prompt::setAnswerer([&](const Prompt::Question &q) -> QVariant {
            if (q.kind == Prompt::Modal)
                return m_answers->modal.value(q.text);
            m_answers->asked << q.text;
            // The user saves in the editor, then says so.
            QDeadlineTimer saved(20000);
            while (!saved.hasExpired()) {
                working = QString::fromUtf8(bytesOf(handedPath));
                QFile f(working);
                if (f.open(QIODevice::ReadOnly) && f.readAll() == wanted)
                    break;
                QThread::msleep(50);
            }
            return 6;
        });
        view.CmdAddImage->click();
        m_answers->install();
        appState().EditImageProgram.clear();
        QCOMPARE(m_answers->asked, QStringList{GetLangText(QStringLiteral("imageeditorhandedoff"))});
        QCOMPARE(LoadImageFile(storePath(MediaStore::Image, name)).size(), QSize(16, 12));
        // Where the editor's window may save again, until the next start clears it as it was taken.
        QVERIFY(QFile::exists(working));
        const QStringList kept = CardMediaCommands::clearEditorCopies(); // other tests' copies too
        QVERIFY(!QFile::exists(working));
        for (const QString &copy : kept)
            QVERIFY(bytesOf(copy) != wanted);
    }

    // Deleting the audio clip asks first; No keeps it. A clip another card still names (a copy of
    // the card moved into the set) stays for that card until its last row lets it go.
    void deleteAudio()
    {
        const int id = newCard();
        RecordingHost host;
        FlashCard view(&host);
        loadSide(view, id, 0);
        view.InsertAudioFile(writeFile(outside(QStringLiteral("d.mp3")), 10));
        const QString clip = view.Audiofilename();
        QVERIFY(QFile::exists(clip));
        const int twin = newCard();
        Database::exec(QStringLiteral("UPDATE flashcard SET ansaudio=? WHERE id=?"),
                       {cardValue(id, QStringLiteral("qnaudio")), twin});
        m_answers->modal.insert(QStringLiteral("AAudioMnu"), QStringLiteral("DeleteAudioMnu"));
        m_answers->messages << 7;
        view.CmdAddAudio->click();
        QVERIFY(QFile::exists(clip));
        QVERIFY(!cardValue(id, QStringLiteral("qnaudio")).toString().isEmpty());
        m_answers->messages << 6;
        view.CmdAddAudio->click();
        QVERIFY(QFile::exists(clip));
        QCOMPARE(cardValue(id, QStringLiteral("qnaudio")).toString(), QString());

        Database::exec(QStringLiteral("DELETE FROM flashcard WHERE id=?"), {twin});
        view.InsertAudioFile(writeFile(outside(QStringLiteral("d.mp3")), 10));
        m_answers->messages << 6;
        view.CmdAddAudio->click();
        QVERIFY(!QFile::exists(clip));
        QCOMPARE(cardValue(id, QStringLiteral("qnaudio")).toString(), QString());
        QVERIFY(view.Audiofilename().isEmpty());
    }
};

QTEST_MAIN(TstCardMedia)
#include "tst_cardmedia.moc"
