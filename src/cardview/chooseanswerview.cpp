#include "chooseanswerview.h"

#include "cardgeometry.h"

#include "shownpictures.h"

#include "cards/mediastore.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTime>

namespace {
float secondsSinceMidnight()
{
    if (ChooseAnswerView::KeyClock)
        return ChooseAnswerView::KeyClock();
    return float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}
} // namespace

ChooseAnswerView::ChooseAnswerView(QWidget *panel) : QObject(panel)
{
    for (int i = 0; i < MaxPictures; ++i) {
        m_labels[i] = new QLabel(panel);
        m_labels[i]->setObjectName(QStringLiteral("ImgTest"));
        m_labels[i]->setProperty("index", i);
        m_labels[i]->setScaledContents(true);
        m_labels[i]->setCursor(Qt::PointingHandCursor);
        m_labels[i]->installEventFilter(this);
        m_labels[i]->hide();
    }
    connect(ShownPictures::instance(), &ShownPictures::drawn, this, &ChooseAnswerView::pictureDrawn);
}

void ChooseAnswerView::setTestPictures(const QString &imgFiles, int setId)
{
    int next = 0;
    if (!imgFiles.isEmpty()) {
        const qsizetype bar = imgFiles.indexOf(QLatin1Char('|'));
        m_rightPicture = int(CardGeometry::leadingNumber(bar < 0 ? imgFiles : imgFiles.left(bar)));
        qsizetype pos = bar < 0 ? imgFiles.size() : bar + 1;
        // Groups of three fields, each ended by "|", while three characters follow.
        while (next < MaxPictures && imgFiles.size() - pos >= 3) {
            QStringList fields;
            for (int f = 0; f < 3; ++f) {
                const qsizetype end = imgFiles.indexOf(QLatin1Char('|'), pos);
                if (end < 0)
                    break;
                fields << imgFiles.mid(pos, end - pos);
                pos = end + 1;
            }
            if (fields.size() < 3)
                break;
            m_files[next] = MediaStore::findFile(setId, MediaStore::Image, fields.at(0));
            showPicture(next);
            m_labels[next]->show();
            ++next;
        }
    }
    for (int i = next; i < MaxPictures; ++i) {
        m_files[i].clear();
        m_images[i] = QImage();
        m_labels[i]->clear();
        m_labels[i]->hide();
    }
}

void ChooseAnswerView::showPicture(int index)
{
    // A metafile being drawn shows nothing until it comes.
    const QPixmap picture =
        m_files[index].isEmpty() ? QPixmap() : ShownPictures::look(m_files[index]).picture;
    m_images[index] = picture.toImage();
    m_labels[index]->setPixmap(picture);
}

void ChooseAnswerView::pictureDrawn(const QString &path)
{
    bool shown = false;
    for (int i = 0; i < MaxPictures; ++i) {
        if (m_files[i] == path && m_images[i].isNull() && !m_labels[i]->isHidden()) {
            showPicture(i);
            shown = true;
        }
    }
    if (shown && m_panel.isValid())
        placePictures(m_panel);
}

void ChooseAnswerView::placePictures(const QSizeF &panel)
{
    m_panel = panel;
    for (int i = 0; i < MaxPictures; ++i) {
        if (!m_labels[i]->isHidden() && !m_images[i].isNull())
            m_labels[i]->setGeometry(CardGeometry::testPicture(i, m_images[i].size(), panel));
    }
}

bool ChooseAnswerView::digitKey(const QString &detail, int keyAscii, bool choosing)
{
    const bool inTime = m_keys.keyCounts(secondsSinceMidnight());
    if (!inTime || keyAscii < '0' || keyAscii > '9' || !choosing)
        return false;
    const std::optional<ChooseAnswer::Verdict> verdict = ChooseAnswer::digit(detail, QChar(ushort(keyAscii)));
    if (!verdict)
        return false;
    emit answered(*verdict);
    return true;
}

bool ChooseAnswerView::answerClicked(const QString &detail, const QString &clicked)
{
    const std::optional<ChooseAnswer::Verdict> verdict = ChooseAnswer::click(detail, clicked);
    if (!verdict)
        return false;
    emit answered(*verdict);
    return true;
}

void ChooseAnswerView::pictureClicked(int index)
{
    emit answered(ChooseAnswer::picture(index + 1, m_rightPicture));
}

bool ChooseAnswerView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    for (int i = 0; i < MaxPictures; ++i) {
        if (watched != m_labels[i])
            continue;
        if (type == QEvent::MouseButtonPress)
            return true;
        if (type == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_labels[i]->rect().contains(mouse->position().toPoint())) {
                pictureClicked(i);
                return true;
            }
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}
