#include "cardsiderenderer.h"

#include "labellines.h"
#include "productmark.h"

#include "cards/mediastore.h"
#include "core/windowlook.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/refusedpictures.h"
#include "platform/processes/asidework.h"
#include "platform/richtext/richtextbox.h"
#include "platform/richtext/textpicture.h"
#include "platform/richtext/textpicturecopies.h"
#include "platform/richtext/textpicturehandler.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int DotsPerMeter96 = 3780; // 96 dots per inch
constexpr double TextMargin = 2;     // pixels at quality 1 around the laid-out text

// A picture read for a box of the given size: far larger pictures are halved step by step first,
// so that every pixel of them counts (a plain stretch would skip most of them and make a photo
// sparkle), and a page's pictures need not all be held at full size at once.
CardSideRenderer::Picture readPicture(const QString &path, QSize box)
{
    CardSideRenderer::Picture read;
    // A picture that could not be shown (a metafile that ran to its bound, perhaps) is not drawn
    // again on every page that holds it, nor at the next print.
    QImage picture = RefusedPictures::readFile(path);
    if (picture.isNull())
        return read;
    read.natural = picture.size();
    const QSize target = CardSideRenderer::fit(picture.size(), box).size().toSize();
    if (picture.format() != QImage::Format_RGB32)
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGB32);
    while (picture.width() > 2 * target.width() && picture.height() > 2 * target.height()) {
        QImage half(picture.width() / 2, picture.height() / 2, picture.format());
        half.fill(Qt::transparent);
        QPainter painter(&half);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(half.rect()), picture);
        painter.end();
        picture = std::move(half);
    }
    read.image = std::move(picture);
    return read;
}

QString pictureKey(const QString &path, QSize box)
{
    return path + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('x') +
           QString::number(box.height());
}

void makeBlack(QTextDocument &doc)
{
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));
    all.mergeCharFormat(black);
}
} // namespace

CardSideRenderer::CardSideRenderer() : m_rta(std::make_unique<RichTextBox>()), m_device(bitmap(QSize(1, 1)))
{
    m_rta->document()->setDefaultFont(tahomaFont(8.25));
}

CardSideRenderer::~CardSideRenderer() = default;

QImage CardSideRenderer::bitmap(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(DotsPerMeter96);
    image.setDotsPerMeterY(DotsPerMeter96);
    image.fill(Qt::white);
    return image;
}

CardSideRenderer::Sizes CardSideRenderer::sizes(int quality, double scale, int baseHeight, bool hasPicture,
                                                int share)
{
    const int width = int(std::lround(400.0 * quality * scale / 100));
    const double height = baseHeight * quality * scale / 100;
    if (!hasPicture)
        return {QSize(width, int(std::lround(height))), QSize()};
    const int p = std::abs(share);
    return {QSize(width, int(std::lround(height * (100 - p) / 100))),
            QSize(width, qMax(1, int(std::lround(height * p / 100))))};
}

QRectF CardSideRenderer::fit(QSizeF picture, QSizeF box)
{
    const double w = picture.width();
    const double h = picture.height();
    if (w <= 0 || h <= 0 || box.isEmpty())
        return QRectF();
    if (h / box.height() > w / box.width()) {
        const double drawnWidth = box.height() * w / h;
        return {(box.width() - drawnWidth) / 2, 0, drawnWidth, box.height()};
    }
    const double drawnHeight = box.width() * h / w;
    return {0, (box.height() - drawnHeight) / 2, box.width(), drawnHeight};
}

RenderedSide CardSideRenderer::render(const QString &rtf, const QString &pictureName, int share,
                                      int cardNumber, int setId, const Settings &settings)
{
    const bool hasPicture = !pictureName.isEmpty();
    const Sizes size = sizes(settings.quality, settings.scale, settings.baseHeight, hasPicture, share);
    RenderedSide side;
    side.share = hasPicture ? share : 0;
    m_lastLayout.reset();
    if (!size.text.isEmpty()) {
        side.textSize = size.text;
        side.text = renderText(rtf, size.text, cardNumber, settings);
    }
    if (hasPicture) {
        side.picture = renderPicture(pictureName, size.picture, setId, settings);
    }
    return side;
}

std::unique_ptr<QTextDocument> CardSideRenderer::readText(const QString &rtf, bool removeMarkers)
{
    m_rta->setTextRTF(rtf);
    if (removeMarkers)
        RemoveMarkers(*m_rta);
    return std::unique_ptr<QTextDocument>(m_rta->document()->clone());
}

void CardSideRenderer::setUpLayout(QTextDocument &doc, double width)
{
    doc.documentLayout()->setPaintDevice(&m_device);
    TextPictureHandler::install(&doc);
    TextPicture::paintedForPrint(&doc);
    doc.setUseDesignMetrics(true);
    doc.setDocumentMargin(TextMargin);
    if (width > 0)
        doc.setTextWidth(width);
}

std::unique_ptr<QTextDocument> CardSideRenderer::layOut(const QString &rtf, double width, double quality,
                                                        bool removeMarkers)
{
    std::unique_ptr<QTextDocument> doc = readText(rtf, removeMarkers);
    setUpLayout(*doc, width);
    // Pictures in the text are painted quality times larger than the screen shows them, each laid
    // out no wider than the text: from the copies made for the page, the rest made now.
    for (const TextPicture::Wanted &w : TextPicture::wanted(doc.get(), quality)) {
        for (const TextCopy &made : std::as_const(m_textCopies)) {
            if (made.size == w.size && made.bytes == w.bytes) {
                TextPicture::give(doc.get(), w.name, made.copy);
                break;
            }
        }
    }
    return doc;
}

void CardSideRenderer::paint(QTextDocument &doc, QImage &image, double quality)
{
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.scale(quality, quality);
    // Text below the bitmap's lower edge is cut off there. The pictures in the text are made for
    // the print band by band down the bitmap, each band holding copies of MaxTextCopyBytes at
    // most (a picture that takes more alone, alone), and given back once painted: so whatever a
    // side holds, its print takes no more, and a picture below the bitmap is never made.
    const double width = image.width() / quality;
    const double height = image.height() / quality;
    QList<TextPicture::Place> places = TextPicture::places(&doc, quality);
    std::sort(places.begin(), places.end(),
              [](const TextPicture::Place &a, const TextPicture::Place &b) { return a.top < b.top; });
    for (double from = 0; from < height;) {
        qint64 held = 0;
        double to = height;
        for (const TextPicture::Place &place : std::as_const(places)) {
            if (place.bottom <= from || place.top >= height)
                continue;
            if (place.top > from && held > 0 && held + place.bytes > MaxTextCopyBytes) {
                to = place.top;
                break;
            }
            held += place.bytes;
        }
        TextPicture::prepare(&doc, quality, from, to);
        doc.drawContents(&painter, QRectF(0, from, width, to - from));
        for (const TextPicture::Place &place : std::as_const(places)) {
            if (place.bottom <= to && place.top < to)
                TextPicture::release(&doc, place.name);
        }
        from = to;
    }
}

QImage CardSideRenderer::renderText(const QString &rtf, QSize size, int cardNumber, const Settings &settings)
{
    // Laid out at quality 1 on a 96 dpi device, then painted q times larger: every run of text
    // grows q times, and so do indents and pictures in the text.
    const double q = settings.quality;
    std::unique_ptr<QTextDocument> doc = layOut(rtf, size.width() / q, q, settings.removeMarkers);
    if (settings.labels)
        AddLabelLines(*doc, cardNumber, settings.groupSize, settings.addEnters);
    if (settings.black)
        makeBlack(*doc);
    lastTwoTakeRunSize(*doc);

    TextPicture::breakBeforeWrapped(doc.get());
    const int painted = qBound(1, int(std::ceil(doc->size().height() * q)) + 1, size.height());
    QImage image = bitmap(QSize(size.width(), painted));
    paint(*doc, image, q);
    m_lastLayout = std::move(doc);
    return image;
}

QString CardSideRenderer::lastPlainText() const
{
    return m_lastLayout ? m_lastLayout->toPlainText() : QString();
}

void CardSideRenderer::roundFontSizes(QTextDocument &doc)
{
    struct Run
    {
        int position;
        int length;
        double size;
    };
    const double standard = doc.defaultFont().pointSizeF();
    QList<Run> changes; // gathered first: a change may split or join the fragments walked
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const double size = fragment.charFormat().fontPointSize();
            const double whole = std::nearbyint(size > 0 ? size : standard); // halves to even
            if (whole != size)
                changes.append({fragment.position(), fragment.length(), qMax(1.0, whole)});
        }
    }
    QTextCursor cursor(&doc);
    for (const Run &run : changes) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontPointSize(run.size);
        cursor.mergeCharFormat(format);
    }
}

void CardSideRenderer::lastTwoTakeRunSize(QTextDocument &doc)
{
    const QString raw = doc.toRawText();
    const auto isBreak = [](QChar c) {
        return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\n');
    };
    // The document positions from which on the last two characters of the plain text stand.
    int from = int(raw.size());
    for (int left = 2; left > 0 && from > 0;)
        left -= isBreak(raw.at(--from)) ? 2 : 1;
    int source = from - 1;
    while (source >= 0 && isBreak(raw.at(source)))
        --source;
    if (source < 0) {
        source = from;
        while (source < raw.size() && isBreak(raw.at(source)))
            ++source;
        if (source >= raw.size())
            return;
    }
    QTextCursor cursor(&doc);
    cursor.setPosition(source);
    cursor.setPosition(source + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat before = cursor.charFormat();
    QTextCharFormat size;
    size.setFontPointSize(before.hasProperty(QTextFormat::FontPointSize) ? before.fontPointSize()
                                                                         : doc.defaultFont().pointSizeF());
    cursor.setPosition(from);
    cursor.setPosition(int(raw.size()), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(size);
}

int CardSideRenderer::fittedHeight(double textHeight)
{
    return qMax(MinFittedHeight, int(std::ceil(textHeight)) + FitMargin);
}

QImage CardSideRenderer::renderFitted(const QString &rtf, int width, int quality)
{
    const double q = qMax(1, quality);
    m_lastLayout.reset();
    std::unique_ptr<QTextDocument> doc = layOut(rtf, width, q, false);
    roundFontSizes(*doc);
    lastTwoTakeRunSize(*doc);
    TextPicture::breakBeforeWrapped(doc.get());
    QImage image =
        bitmap(QSize(int(width * q), qMin(MaxPictureSide, fittedHeight(doc->size().height() * q))));
    paint(*doc, image, q);
    m_lastLayout = std::move(doc);
    return image;
}

void CardSideRenderer::prefetch(const QList<PictureRequest> &pictures, int setId, const QStringList &texts,
                                int quality, double textWidth)
{
    m_prefetched.clear();
    m_textCopies.clear();
    readAside(pictures, setId, texts, quality, textWidth);
}

void CardSideRenderer::readAside(const QList<PictureRequest> &pictures, int setId, const QStringList &texts,
                                 int quality, double textWidth)
{
    // The page's copies are made ahead within MaxTextCopyBytes; the others band by band as each
    // side is painted.
    std::vector<TextCopy> copies;
    qint64 bytes = 0;
    for (const QString &rtf : texts) {
        if (!rtf.contains(QLatin1String("\\pict")))
            continue; // no picture in it: not read twice
        const std::unique_ptr<QTextDocument> doc = readText(rtf, false);
        setUpLayout(*doc, textWidth);
        for (const TextPicture::Wanted &w : TextPicture::wanted(doc.get(), quality)) {
            const auto same = [&w](const TextCopy &c) { return c.size == w.size && c.bytes == w.bytes; };
            const qint64 copyBytes = qint64(w.size.width()) * w.size.height() * 4;
            if (bytes + copyBytes <= MaxTextCopyBytes && std::none_of(copies.begin(), copies.end(), same)) {
                copies.push_back({w.bytes, w.size, QImage()});
                bytes += copyBytes;
            }
        }
    }
    for (TextCopy &c : copies)
        m_pool.start([&c] { c.copy = TextPictureCopies::make(c.bytes, c.size); });

    QStringList keys;
    QList<std::pair<QString, QSize>> jobs;
    for (const PictureRequest &r : pictures) {
        const QString path = MediaStore::findFile(setId, MediaStore::Image, r.name);
        const QString key = pictureKey(path, r.box);
        if (path.isEmpty() || keys.contains(key) || m_prefetched.contains(key))
            continue;
        keys << key;
        jobs.append({path, r.box});
    }
    std::vector<Picture> read(size_t(jobs.size()));
    for (qsizetype i = 0; i < jobs.size(); ++i)
        m_pool.start(
            [&read, &jobs, i] { read[size_t(i)] = readPicture(jobs.at(i).first, jobs.at(i).second); });
    // A metafile is drawn by a program of its own, for seconds: the window goes on painting.
    AsideWork::waitUntil([this] { return m_pool.waitForDone(0); });
    m_pool.waitForDone();
    for (qsizetype i = 0; i < jobs.size(); ++i)
        m_prefetched.insert(keys.at(i), std::move(read[size_t(i)]));
    for (TextCopy &c : copies)
        m_textCopies.append(std::move(c));
}

QImage CardSideRenderer::renderPicture(const QString &pictureName, QSize size, int setId,
                                       const Settings &settings)
{
    QImage image = bitmap(size);
    const QString path = MediaStore::findFile(setId, MediaStore::Image, pictureName);
    if (!m_prefetched.contains(pictureKey(path, size)))
        readAside({{pictureName, size}}, setId);
    const Picture picture = m_prefetched.take(pictureKey(path, size));
    if (picture.image.isNull())
        return image; // a picture that cannot be read leaves its part of the card white
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fit(picture.natural, size), picture.image);
    }
    if (settings.mark)
        ProductMark::InsertMorvik(image, settings.quality);
    return image;
}
