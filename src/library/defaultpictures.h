#pragma once

#include <QImage>

// The built-in pictures of a user and of a set that have none of their own (84 x 84 pixels).
class DefaultPictures
{
public:
    static QImage user();
    static QImage set();
};
