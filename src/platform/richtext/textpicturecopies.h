#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

// The copies that pictures inside rich text are painted from, each made once from the picture's
// stored bytes at the size it is painted at. Decoding a large picture takes long (an 8192 x 8192
// PNG most of a second, on a loaded machine more), so the window's thread makes at once only what
// is cheap; a larger one is made on a worker while the window goes on painting and taking input,
// and the one who asked hears when it is done. The copies made last are kept, so that showing a
// picture again (the next card, edit mode, a card that comes back) costs no decoding; a picture
// that cannot be shown is remembered (RefusedPictures) and not decoded again.
class TextPictureCopies : public QObject
{
    Q_OBJECT

public:
    // Made at once on the window's thread, so that a card with it shows without a wait: a
    // screenshot of 1920 x 1200 pixels decodes in about 15 ms, a photo of that size as a JPEG of
    // 700 KB in 20 ms; as a PNG of 12 MB it takes 110 ms, and 2048 x 2048 pixels take 40 ms and
    // more.
    static constexpr qint64 MaxPixelsAtOnce = 1920 * 1200;
    static constexpr qint64 MaxBytesAtOnce = 1024 * 1024;
    // What one showing (the paintings and lookups until the window's events next run) decodes
    // at once, however many pictures it shows: its pixels and bytes. The other cheap pictures go
    // aside as the larger ones do.
    static constexpr qint64 MaxPixelsPerShowing = MaxPixelsAtOnce;
    static constexpr qint64 MaxBytesPerShowing = MaxBytesAtOnce;
    static constexpr int MaxPicturesPerShowing = 32;
    static constexpr int MaxKept = 32;
    static constexpr qint64 MaxKeptBytes = 128 * 1024 * 1024;
    // Copies made at once; more wait their turn. Each takes a few hundred megabytes at its peak.
    static constexpr int MaxMakers = 2;

    enum class State {
        Made,    // copy holds it
        Making,  // on a worker: made() comes with it (null when it cannot be shown)
        Refused, // cannot be shown
    };
    struct Look
    {
        State state = State::Refused;
        QImage copy;
    };
    using Made = std::function<void(const QImage &copy)>;

    // The copy of the picture stored as bytes, size pixels large: kept, or made now when cheap;
    // else it is made on a worker and made() is called with it on the window's thread (once, as
    // for every other asker of the same copy meanwhile). Window's thread only.
    static Look look(const QByteArray &bytes, QSize size, const Made &made);

    // Whether the picture is cheap enough to decode on the window's thread.
    static bool cheap(const QByteArray &bytes);
    // The copy made here and now, on any thread; null when the bytes cannot be shown (remembered).
    static QImage make(const QByteArray &bytes, QSize size);
    struct Wanted
    {
        QByteArray bytes;
        QSize size;
    };
    // The copies made on the workers while the window goes on painting (its input waits, as in
    // every command that waits for work aside), in the order asked; nothing when the application
    // began to quit meanwhile. Window's thread only.
    static std::optional<QList<QImage>> makeAside(const QList<Wanted> &wanted);

    // For tests: run on a worker before each copy it makes.
    static void setWorkerGate(std::function<void()> gate);

private:
    TextPictureCopies();
    ~TextPictureCopies() override;
    static TextPictureCopies *instance();
    void finished(const QByteArray &bytes, QSize size, const QImage &copy);
    // Whether the picture is decoded at once within what this showing has left; taken then.
    bool takeAtOnce(const QByteArray &bytes);

    struct Private;
    std::unique_ptr<Private> d;
};
