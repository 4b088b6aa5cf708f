#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QThreadPool>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QTextDocument;
class RichTextBox;

// One card side as the sheets place it: a text bitmap painted from the side's rich text and, when
// the side has a picture, a picture bitmap with the picture fitted into it. Both are made at q
// times a base size, the text laid out as at quality 1 and painted q times larger, so a card
// looks the same at every quality and only its sharpness changes.
struct RenderedSide
{
    // The text bitmap's size; null when the picture takes the whole side.
    QSize textSize;
    // Its painted top part: what lies below the text is white and is left out, so a page carries
    // no more picture data than it shows.
    QImage text;
    QImage picture; // null when the side has no picture
    int share = 0;  // the side's signed picture share
    bool hasPicture() const { return !picture.isNull(); }
};

class CardSideRenderer
{
public:
    struct Settings
    {
        int quality = 3;
        double scale = 100; // per cent
        int baseHeight = 339;
        bool black = false;
        bool removeMarkers = false;
        bool mark = true;
        // Side A's label lines; groupSize and addEnters as the run read them.
        bool labels = false;
        int groupSize = 0;
        int addEnters = 0;
    };

    struct Sizes
    {
        QSize text;
        QSize picture; // empty without a picture
    };

    // A picture read for a picture bitmap of the given size.
    struct Picture
    {
        QImage image; // reduced when far larger than the bitmap
        QSize natural;
    };
    struct PictureRequest
    {
        QString name;
        QSize box;
    };

    // What the copies of the pictures in a page's texts, or in one side's text as it is painted,
    // take at once: a side of more is painted band by band.
    static constexpr qint64 MaxTextCopyBytes = 128 * 1024 * 1024;

    CardSideRenderer();
    ~CardSideRenderer();

    // Reads the pictures of a page on the machine's cores side by side, and makes the copies the
    // pictures inside its texts are printed from (at quality); the sides that follow take them
    // from here instead of reading them one after another. The window goes on painting meanwhile
    // (its input waits): a metafile is drawn by a program of its own, for seconds, and a large
    // picture in a text takes a second to decode.
    // textWidth: the width, at quality 1, the texts are laid out at.
    void prefetch(const QList<PictureRequest> &pictures, int setId, const QStringList &texts = {},
                  int quality = 1, double textWidth = -1);

    // setId names the set whose image folder holds the picture.
    RenderedSide render(const QString &rtf, const QString &pictureName, int share, int cardNumber, int setId,
                        const Settings &settings);

    // A side's text alone in a bitmap width x quality pixels wide and as high as the text needs,
    // as a text box fitted to its text: FitMargin pixels below the text, never lower than one
    // line's box (MinFittedHeight). Every run's font size is first taken at whole points (halves
    // to the even point), as a box reports it, then painted quality times larger; sound markers
    // stay in the text. The bitmap is no higher than a picture of the program may be
    // (MaxPictureSide): a text of pictures reaching further is cut off there, as the print cuts a
    // side off at its card's edge, so that its bitmap is bounded whatever the side holds.
    QImage renderFitted(const QString &rtf, int width, int quality);
    static constexpr int FitMargin = 8;        // 120 twips
    static constexpr int MinFittedHeight = 41; // 620 twips
    // The height of a fitted text bitmap for a text this many pixels high.
    static int fittedHeight(double textHeight);
    // Every run of the document at a whole number of points.
    static void roundFontSizes(QTextDocument &doc);
    // A box's walk over the font sizes stops short of the text's last two characters (a line
    // break counting two): they take the size of the character before them, the first character's
    // in a text of two.
    static void lastTwoTakeRunSize(QTextDocument &doc);

    // The bitmaps' sizes: 400 q s / 100 wide; the base height times q s / 100 split by the share.
    static Sizes sizes(int quality, double scale, int baseHeight, bool hasPicture, int share);
    // The picture fitted whole into the box, keeping its proportions, centred on the free axis.
    static QRectF fit(QSizeF picture, QSizeF box);
    // A white bitmap that measures fonts as a 96 dpi screen does.
    static QImage bitmap(QSize size);

    // The laid-out text of the last render, for checks: its plain text (the label lines too), and
    // the document painted, as it was laid out for the painting.
    QString lastPlainText() const;
    const QTextDocument *lastLayout() const { return m_lastLayout.get(); }

private:
    QImage renderText(const QString &rtf, QSize size, int cardNumber, const Settings &settings);
    // The side's text laid out at width on a 96 dpi device, to be painted quality times larger.
    std::unique_ptr<QTextDocument> layOut(const QString &rtf, double width, double quality,
                                          bool removeMarkers);
    static void paint(QTextDocument &doc, QImage &image, double quality);
    QImage renderPicture(const QString &pictureName, QSize size, int setId, const Settings &settings);
    // Reads the pictures not read yet, and makes the copies of pictures in texts not made yet, on
    // the pool, while the window goes on painting.
    void readAside(const QList<PictureRequest> &pictures, int setId, const QStringList &texts = {},
                   int quality = 1, double textWidth = -1);
    // The layout a side's text is painted with: on a 96 dpi device, at width (none when not above 0).
    void setUpLayout(QTextDocument &doc, double width);
    // The side's text read into a document of its own, its pictures not decoded yet.
    std::unique_ptr<QTextDocument> readText(const QString &rtf, bool removeMarkers);

    std::unique_ptr<RichTextBox> m_rta;
    QThreadPool m_pool;
    QHash<QString, Picture> m_prefetched;
    // Copies of pictures in the page's texts, made ahead.
    struct TextCopy
    {
        QByteArray bytes;
        QSize size;
        QImage copy;
    };
    QList<TextCopy> m_textCopies;
    QImage m_device; // the layouts' paint device
    std::unique_ptr<QTextDocument> m_lastLayout;
};
