#pragma once

#include <QString>

namespace testsupport {

// A tmpfs of 256 KiB mounted at `at` (made when missing), filled so that
// `freeKiB` stay free: a full disk, or nearly. Mounting needs the right to
// mount; mounted() says whether it was given. Unmounted at the end.
class FullDisk {
public:
    FullDisk(const QString &at, int freeKiB);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }

private:
    QString m_at;
    bool m_mounted = false;
};

} // namespace testsupport
