#pragma once

#include <QImage>
#include <QString>

// Helpers shared by the user and set view tests.
namespace LibraryTest {

// The main window creates the real user and set views and a stand-in for the study view.
void installViews();
// Gives the message keys the views use a text of their own, so a test can tell them apart.
void loadMessageTexts();
// Counts rows of a table that meet a condition bound with one id.
int countRows(const QString &table, const QString &condition, int id);
// Writes a picture file of the given size and returns its path.
QString writePicture(const QString &folder, int width, int height, const QColor &color);

} // namespace LibraryTest
