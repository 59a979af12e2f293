/*
 * Lets libzip read a regular file through a callback that serves requests from one cached block.
 * open() hands libzip the callback with a ZipReadSource as its state, and from then on libzip
 * drives it by commands. Seeks only move m_position, reads copy from m_block, and fill() loads a
 * new block when the position falls outside it. Failures go into m_error, which libzip collects
 * with ZIP_SOURCE_ERROR, and ZIP_SOURCE_FREE ends the object.
 */
#include "platform/zip/ZipReadSource.h"

#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

zip_t *ZipReadSource::open(int file, QString *error)
{
    // The duplicate lets the caller close its own descriptor while the archive is open. Both share
    // one file offset, which does not matter because fill() reads with pread.
    const int fd = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        *error = Files::systemError();
        return nullptr;
    }
    struct stat info {};
    const bool examined = ::fstat(fd, &info) == 0;
    if (!examined || !S_ISREG(info.st_mode)) {
        *error = examined ? QStringLiteral("not a file") : Files::systemError();
        ::close(fd);
        return nullptr;
    }
    auto *self = new ZipReadSource(fd, zip_uint64_t(info.st_size));
    zip_error_t failure;
    zip_error_init(&failure);
    zip_source_t *source = zip_source_function_create(&ZipReadSource::callback, self, &failure);
    if (!source) {
        // Without a source nothing will send ZIP_SOURCE_FREE, so the object is deleted here, which
        // also closes `fd`.
        delete self;
    } else if (zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &failure)) {
        zip_error_fini(&failure);
        return archive;
    } else {
        zip_source_free(source); // frees `self`
    }
    *error = QString::fromUtf8(zip_error_strerror(&failure));
    zip_error_fini(&failure);
    return nullptr;
}

ZipReadSource::ZipReadSource(int fd, zip_uint64_t size) : m_fd(fd), m_size(size)
{
    zip_error_init(&m_error);
}

ZipReadSource::~ZipReadSource()
{
    zip_error_fini(&m_error);
    ::close(m_fd);
}

zip_int64_t ZipReadSource::callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *self = static_cast<ZipReadSource *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        self->m_position = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return self->read(static_cast<char *>(data), length);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t *stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->m_error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        stat->size = self->m_size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->m_error, data, length);
    case ZIP_SOURCE_FREE:
        delete self;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t to = zip_source_seek_compute_offset(self->m_position, self->m_size, data, length,
                                                              &self->m_error);
        if (to < 0)
            return -1;
        self->m_position = zip_uint64_t(to);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return zip_int64_t(self->m_position);
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE | zip_source_make_command_bitmap(ZIP_SOURCE_ACCEPT_EMPTY, -1);
    case ZIP_SOURCE_ACCEPT_EMPTY:
        return 0; // an empty file is no archive
    default:
        zip_error_set(&self->m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_int64_t ZipReadSource::read(char *data, zip_uint64_t length)
{
    // The comparison keeps the unsigned subtraction from wrapping. At the end of the file the
    // length becomes 0, and so does the result.
    length = std::min(length, m_position < m_size ? m_size - m_position : 0);
    zip_uint64_t done = 0;
    while (done < length) {
        // The first read lands here because m_blockLength starts at 0. A read may span blocks:
        // with a full block from offset 0, 1000 bytes at 1048000 take 576 from it, then 424 from
        // the block filled at 1048576.
        if (m_position < m_blockStart || m_position >= m_blockStart + m_blockLength) {
            if (!fill())
                return -1;
            if (m_blockLength == 0)
                break; // the file is shorter than it was
        }
        const zip_uint64_t offset = m_position - m_blockStart;
        const zip_uint64_t n = std::min(length - done, m_blockLength - offset);
        std::memcpy(data + done, m_block.data() + offset, n);
        done += n;
        m_position += n;
    }
    return zip_int64_t(done);
}

bool ZipReadSource::fill()
{
    // A small archive needs no more than its own size.
    m_block.resize(size_t(std::min(kBlock, m_size)));
    m_blockStart = m_position;
    // Cleared before the read, so that after a failure the block counts as empty and read() cannot
    // serve old bytes under the new start.
    m_blockLength = 0;
    for (;;) {
        const ssize_t n = ::pread(m_fd, m_block.data(), m_block.size(), off_t(m_position));
        // A short count is enough: read() calls again for the rest, and takes 0 as the end of the
        // file.
        if (n >= 0) {
            m_blockLength = zip_uint64_t(n);
            return true;
        }
        if (errno != EINTR) {
            zip_error_set(&m_error, ZIP_ER_READ, errno);
            return false;
        }
    }
}

} // namespace platform
