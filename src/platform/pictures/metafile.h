#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <functional>

#include "metafilebounds.h"
#include "picture.h"
#include "picturerefusal.h"

// Windows metafiles drawn into a picture: WMF (placeable or standard) through libwmf, EMF through
// libemf2svg, whose SVG the toolkit paints. A null image means "no picture".
//
// The libraries, and the painting of what they make, run in the metafile drawer, which hands back
// the drawing's pixels: a program of its own started for each metafile
// through ContainedProcess (never a copy of this process: a fork copies the locks other threads
// hold), within a processor time, a time asleep, a clock time and a byte bound, and ended with this
// program. It hands them back in memory, read once into the picture.
// Damaged metafiles make the libraries crash or loop; there, that ends only the drawer.
//
// A metafile is drawn at its own size, 96 pixels an inch, within MaxPictureSide and MaxPixels; a
// drawing that claims more is drawn smaller, as a drawing loses nothing by it. Its bytes, the memory its
// reader takes and the time the drawing runs are bounded too: a few records can ask for a full-size fill
// each, and a file of a few kilobytes for millions of them. So is the work a WMF asks for, counted
// before it is done (MaxWork), a WMF's records and an EMF's painting alike, and the texts of an EMF
// (MaxEmfTexts). What is not drawn whole within the bounds is no picture, never a part of one, and
// the refusal says why: too much work, or a damaged metafile.
class MetafileReader
{
public:
    enum class Kind { NotMetafile, Wmf, Emf };

    static constexpr qint64 MaxPixels = MetafileBounds::MaxPixels;
    static constexpr qint64 MaxWmfBytes = MetafileBounds::MaxWmfBytes;
    static constexpr qint64 MaxEmfBytes = MetafileBounds::MaxEmfBytes;
    static constexpr int MaxEmfRecords = MetafileBounds::MaxEmfRecords;
    static constexpr int MaxEmfTexts = MetafileBounds::MaxEmfTexts;
    static constexpr qint64 MaxWork = MetafileBounds::MaxWork;
    // How long the drawing of one metafile may take, in processor time.
    static constexpr int MaxMilliseconds = MetafileBounds::MaxMilliseconds;
    // How long the drawer may sleep, waiting on something else than a processor or a disk.
    static constexpr int MaxStallMilliseconds = MetafileBounds::MaxStallMilliseconds;
    // How long the drawer may take on the clock: only a drawer that gets next to no processor
    // time for a minute comes near it.
    static constexpr int MaxWallMilliseconds = 60000;
    // The memory drawing one metafile takes here at its peak: its bytes, what the drawer hands
    // back and the picture.
    static constexpr qint64 MaxReadBytes = MaxWmfBytes + 2 * MaxPixels * 4;

    // Which metafile the bytes' header say they are.
    static Kind kindOf(const QByteArray &bytes);
    // Which metafile a file's header says it is; NotMetafile for anything but a regular file.
    static Kind kindOfFile(const QString &path);
    // Draws the metafile, waiting for the drawer on the calling thread: never the window's thread
    // (PicturesAside draws the pictures windows show on workers, AsideWork waits for a command's
    // drawing while the window goes on painting).
    // why, when given, says why there is no picture.
    static QImage read(const QByteArray &bytes, PictureRefusal *why = nullptr);
    // What readMany hands over for each metafile, by its place in the list: its picture, or why
    // there is none.
    using Take = std::function<void(qsizetype index, QImage picture, PictureRefusal why)>;
    // Draws many metafiles at once, each handed over as soon as it is drawn, in no set order: one
    // start of the drawer draws a batch of them, each in a drawer of its own, so that a crash or a
    // hang still ends that drawing alone; what the batch does not hand back is drawn alone. For a
    // run of small metafiles, where starting the drawer costs more than drawing one. Waits on the
    // calling thread, as read() does; holds one batch's drawings at a time besides what take keeps.
    static void readMany(const QList<QByteArray> &metafiles, const Take &take);
    // The drawer program: "drawmetafile" beside the running program, unless the environment's
    // QUENDAL_METAFILE_DRAWER names another (the tests, which do not run from the program's folder).
    static QString drawerProgram();
    // Whether the drawer can be run: it is a program file, and did not fail to start as it is now.
    // While it cannot, no metafile is drawn (PictureRefusal::DrawerMissing), and the program's log
    // says so once.
    static bool drawerCanRun();
    // How many times the drawer was started in this process, and how many metafiles it was given
    // to draw (a batch's each).
    static int drawerRuns();
    static int drawerDrawings();
    // How many times a drawer crashed in this process (ended on a signal other than those of its
    // time bound): a crash on a well-formed metafile is a fault of the drawer, for the fuzz targets.
    static int drawerCrashes();
    // How many drawings a time bound ended in this process (its processor time, its time asleep or
    // on the clock), rather than the work bound: for the fuzz targets, a fault of the work meters.
    static int drawerBackstops();
    // Whether the metafile is well-formed: its records lie whole, one after the other, up to its end
    // record, each of a function the format has (a WMF) or within the bounds of its reader (an EMF).
    static bool wellFormed(const QByteArray &bytes);
};
