#include "shownpictures.h"

#include <QCoreApplication>

namespace {
ShownPictures *s_instance = nullptr;
} // namespace

ShownPictures::ShownPictures() : PicturesAside({MaxKept, MaxKeptBytes, MaxDrawings, QSize()}) {}

ShownPictures::~ShownPictures()
{
    s_instance = nullptr;
}

ShownPictures *ShownPictures::instance()
{
    // Goes with the application, whose event loop hands it the drawings.
    if (!s_instance)
        s_instance = new ShownPictures;
    if (!s_instance->parent() && QCoreApplication::instance())
        s_instance->setParent(QCoreApplication::instance());
    return s_instance;
}
