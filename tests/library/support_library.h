#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class Library;
class QListWidgetItem;

// Helpers shared by the user and set view tests.
namespace LibraryTest {

// The main window creates the real user and set views and a stand-in for the study view.
void installViews();
// Gives the message keys the views use a text of their own, so a test can tell them apart.
void loadMessageTexts();
// Waits for the set view's own first fill, which makes its list anew: a test that keeps one of its
// items or cells across the event loop takes it afterwards.
bool waitForFirstFill(Library &view);
// Counts rows of a table that meet a condition bound with one id.
int countRows(const QString &table, const QString &condition, int id);
// Writes a picture file of the given size and returns its path.
QString writePicture(const QString &folder, int width, int height, const QColor &color);
// Writes a file of these bytes and returns its path.
QString writeBytes(const QString &path, const QByteArray &bytes);
// The picture of a list's item, as its icon holds it at the side given.
QImage itemPicture(const QListWidgetItem *item, int side);
// A metafile of 200 by 100 pixels: red, its right half blue, the bottom quarter of its left half
// green.
QByteArray colouredMetafile();
// Whether a picture of colouredMetafile() stretched over a square of the side given, from (x, y),
// shows its red and blue halves.
bool showsColouredMetafile(const QImage &picture, int x, int y, int side);

} // namespace LibraryTest
