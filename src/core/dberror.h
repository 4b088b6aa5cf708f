#pragma once

#include <stdexcept>

// A failed statement: syntax, a missing table or column, a closed or damaged database.
class DbError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
