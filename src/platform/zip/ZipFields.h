#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace platform {

// The little-endian fields that the records of a zip archive are made of.
class ZipFields {
public:
    // The signatures that open the records.
    static constexpr quint32 LOCAL_HEADER_SIGNATURE = 0x04034b50;
    static constexpr quint32 ENTRY_SIGNATURE = 0x02014b50;
    static constexpr quint32 END_SIGNATURE = 0x06054b50;
    static constexpr quint32 ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
    static constexpr quint32 ZIP64_END_SIGNATURE = 0x06064b50;

    // The field of `width` bytes (at most 8) at `at` of `bytes`; the caller
    // checks that `bytes` hold it.
    static quint64 read(const QByteArray &bytes, qsizetype at, int width)
    {
        quint64 value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes[at + i]);
        return value;
    }

    static void put16(QByteArray &out, quint16 value) { out.append(char(value & 0xFF)).append(char(value >> 8)); }

    static void put32(QByteArray &out, quint32 value)
    {
        put16(out, quint16(value & 0xFFFF));
        put16(out, quint16(value >> 16));
    }
};

} // namespace platform
