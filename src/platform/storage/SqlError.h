#pragma once

#include <QString>

namespace platform {

// A failed open or statement: the store's (extended) result code, 0 for
// failures found before the store was asked, and its message.
struct SqlError {
    int code = 0;
    QString message;
};

} // namespace platform
