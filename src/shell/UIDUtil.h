#pragma once

#include <QString>

// The GUID generator behind Int21h::NewGuid.
class UIDUtil {
public:
    // The sixteen digit characters, 0-9 then A-F.
    static const char ALPHA_CHAR_CODES[16];

    // A 36-character GUID: 8-4-4-4 random digits, then 8 clock digits (the
    // low 32 bits of the millisecond clock) and 4 random digits. The random
    // digits come from the system's cryptographically secure generator,
    // since these identifiers guard the local service server.
    static QString createUID();
};
