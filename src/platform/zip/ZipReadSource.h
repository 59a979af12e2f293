#pragma once

#include <QString>

#include <zip.h>

#include <vector>

namespace platform {

// Opens a zip archive for reading through a libzip source of its own that
// reads the file in large blocks and serves libzip's reads from them. libzip
// seeks and reads a few small pieces for every entry (its header, then the
// data); through this source they cost no system call each. Each archive
// opened reads through a descriptor of its own, so several threads can read
// one file at once, each with its own archive.
class ZipReadSource {
public:
    // The archive in the open file `fd`, which the caller keeps (close the
    // archive with zip_discard), or null with the reason in `error`.
    static zip_t *open(int fd, QString *error);

    ~ZipReadSource();

private:
    ZipReadSource(int fd, zip_uint64_t size);

    static zip_int64_t callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t read(char *data, zip_uint64_t length);
    // Reads the block that starts at `m_position`; false on a read error.
    bool fill();

    static constexpr zip_uint64_t kBlock = 1024 * 1024;

    int m_fd;
    zip_uint64_t m_size;
    zip_uint64_t m_position = 0;
    // The block last read: m_blockLength bytes of the file from m_blockStart.
    std::vector<char> m_block;
    zip_uint64_t m_blockStart = 0;
    zip_uint64_t m_blockLength = 0;
    zip_error_t m_error;
};

} // namespace platform
