#pragma once

#include "ankicollection.h"

#include "print/printcard.h"

#include <QDateTime>
#include <QList>
#include <QSemaphore>
#include <QThreadPool>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>

class CardSideRenderer;

// The Anki package of gathered cards without its window: every side drawn as a picture of its
// text (and its own picture beside it), the sides' sounds, and the package holding them with a
// collection whose notes show them. Only reads cards.
class AnkiExport
{
public:
    // The run's scratch folder in the data folder: this and a random part (see LockedFolder).
    static constexpr const char *ScratchPrefix = "tempand-";
    static constexpr int SpeechLimit = 3000;
    static constexpr qint64 MinRecording = 11;
    static constexpr qint64 MaxRecordingA = 10000000; // side A's recordings must be smaller
    static constexpr int MinWidth = 150;
    static constexpr int MaxWidth = 600;
    // The bits of a side's flag.
    static constexpr int SoundWritten = 1;
    static constexpr int OwnPictureWritten = 4;
    // The memory that pictures read ahead and pictures being written may take together, in
    // megabytes, whatever their number; the picture the run draws comes on top. A picture being
    // written never takes more than SaveReserveMb of it, and reading ahead always leaves that much.
    static constexpr int BudgetMb = 512;
    static constexpr int SaveReserveMb = 256;

    struct Options
    {
        int width = 300;   // of a text picture at quality 1
        int quality = 1;   // times the width and every font size
        bool sideB = true; // the side B pass: side B's pictures, then side A's sound
        bool sideA = true; // the side A pass: side A's pictures, then side B's sound
        bool audioA = false;
        bool audioB = false;
        bool speech = false; // the speech program as the last source of a sound
    };

    struct SideFlags
    {
        int a = 0;
        int b = 0;
    };

    enum Outcome { Done, Stopped, Failed };

    // cards: the gathered cards with their plain texts; start and end: positions in them, from 1,
    // within their number. Files go into folder, which must exist and be empty.
    AnkiExport(const Options &options, QList<PrintCard> cards, int start, int end, int setId,
               const QString &folder);
    ~AnkiExport();

    // A typed width held within MinWidth..MaxWidth; text that is no number counts 0.
    static int heldWidth(const QString &text);

    // The cards between start and end whose own pictures are there but cannot be decoded within
    // the picture bounds: "number (side)" each, in card order. Pictures are judged by their
    // headers, metafiles by drawing them (several at once, on workers; goOn is asked meanwhile,
    // and false stops the check: nothing) unless they were found unreadable before
    // (RefusedPictures). The run leaves those pictures out, undrawn, and takes the pictures made
    // here of those that drew: each metafile is drawn once per export.
    std::optional<QStringList> unreadablePictures(const std::function<bool()> &goOn = {});

    // The two passes over the positions, after the pictures are judged when that was not done.
    // progress(percent) is called after each card's pictures, and again and again while a
    // metafile is drawn or a side's speech is made; false stops the run there. Failed when a file
    // could not be written.
    Outcome renderSides(const std::function<bool(int percent)> &progress = {});

    // The files written, in the order of their media map entries: each in the folder under its
    // name, or, for a drawn metafile, where the check put its picture.
    const QStringList &AnkiMediaMap() const { return m_media; }
    // Per position from start.
    const QList<SideFlags> &AnkiSideFlags() const { return m_flags; }

    // A note's two fields for a card with these side flags.
    static QString fieldsText(const QString &guid, int flagA, int flagB);
    // The media map file: keys "0", "1", ... (the files' entry names in the package), values the
    // file names, in the map's order.
    static QByteArray mediaFile(const QStringList &files);
    // One note per position: the card's guid, its fields, due after the set's card number.
    QList<AnkiCollection::Note> notes() const;

    // Writes the collection and the media map into the folder. False on any failure.
    bool writeCollection(const QString &deckName, const QDateTime &now) const;
    // Writes the package of the folder's files at path, replacing a file there only when whole.
    bool writePackage(const QString &path) const;

    const QList<PrintCard> &cards() const { return m_cards; }

private:
    // A metafile as the check drew it.
    struct Drawing
    {
        bool drawn = false;
        QString file; // the side's own picture made of it; empty when it could not be written
    };

    bool sidePictures(int position, PrintSide side);
    // Draws the metafiles on a drawer, a batch of them at a start of the metafile drawer, and
    // writes the picture the sides show of each.
    void draw(const QStringList &paths);
    // The check's drawing of a side's picture; nothing for a picture that is no metafile.
    std::optional<Drawing> drawing(int position, PrintSide side) const;
    bool sideSound(int position, PrintSide side, const std::function<bool()> &keepGoing);
    // Hands a picture to the savers; false once a save has failed.
    bool save(const QImage &image, const QString &name);
    // Waits for the savers; whether every picture was written.
    bool savesDone();
    // A side's own picture as read from the set's pictures (null when it cannot be read); the
    // pictures of the next positions are read meanwhile on the workers.
    QImage ownPicture(int position, PrintSide side);
    // The memory reading the picture file takes at its peak; 0 when it is known not to be read.
    qint64 readCost(const QString &path) const;
    // The picture read ahead for the position is drawn: its part of the budget comes free.
    void readDrawn(int position);
    // Waits for the reads ahead and lets their budget go.
    void dropReads();
    void addToMap(const QString &name) { m_media << name; }

    Options m_options;
    QList<PrintCard> m_cards;
    int m_start;
    int m_end;
    int m_setId;
    QString m_folder;
    QStringList m_media;
    QList<SideFlags> m_flags;
    std::unique_ptr<CardSideRenderer> m_renderer;
    // Encoding a picture as PNG takes longer than drawing it: worker threads write the files while
    // the next sides are drawn, a few pictures at a time, within the memory budget.
    std::unique_ptr<QThreadPool> m_savers;
    QSemaphore m_saveSlots;
    QSemaphore m_budget{BudgetMb};
    std::map<int, int> m_readCosts; // megabytes each read ahead holds until it is drawn
    std::atomic<bool> m_saveFailed{false};
    std::map<int, std::shared_future<QImage>> m_reads; // by position, for the pass under way
    PrintSide m_readSide = PrintSide::A;
    // Metafiles drawn by the check, by path; a few at a time within the budget.
    std::unique_ptr<QThreadPool> m_drawers;
    std::map<QString, std::shared_future<Drawing>> m_drawings;
    bool m_judged = false;
    std::map<QString, QString> m_entryFiles; // entries whose file is not named after them
};
