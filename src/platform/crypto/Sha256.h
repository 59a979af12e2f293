#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform {

// A SHA-256 digest computed piece by piece, as the bytes go by.
class Sha256 {
public:
    static constexpr int SIZE = 32;

    Sha256();
    ~Sha256();
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;

    void addData(const char *data, qsizetype length);
    void addData(const QByteArray &bytes) { addData(bytes.constData(), bytes.size()); }
    // Reads `length` bytes from the start of `file` (all of it for -1) in
    // blocks; false when the file cannot be read or is shorter.
    bool addFile(const QString &file, qint64 length = -1);
    // The 32 bytes of the digest of everything added; the digest then starts over.
    QByteArray result();

    // The digest of a whole file, read in blocks; empty when it cannot be read.
    static QByteArray ofFile(const QString &file);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
