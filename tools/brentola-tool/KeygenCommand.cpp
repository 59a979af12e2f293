/*
 * Makes a new Ed25519 key, writes its private half to a file as PEM and prints the public half as
 * a settings line. The key is ready in memory before the file is created, and the public line is
 * printed only after the file has been written and closed without error. A printed public key
 * therefore had its private key accepted on disk first.
 */
#include "Command.h"

#include "platform/crypto/Ed25519Signer.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// A new Ed25519 key for signing content archives.
class KeygenCommand : public Command {
public:
    QString name() const override { return QStringLiteral("keygen"); }
    QString arguments() const override { return QStringLiteral("FILE"); }
    QString description() const override
    {
        return QStringLiteral("Writes a new Ed25519 private key to FILE (PEM, mode 0600; an existing\n"
                              "FILE is never overwritten) and prints the settings.ini line of its\n"
                              "public key, update-public-key = <base64>.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (args.size() != 1)
            return usageError(io, QStringLiteral("expects exactly one FILE"));
        const auto key = platform::Ed25519Signer::generate();
        if (!key)
            return fail(io, QStringLiteral("cannot make a key"));
        const QByteArray pem = key->pem();
        // Created here or not at all: O_EXCL refuses what exists, links included.
        const int fd = ::open(QFile::encodeName(args[0]).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return fail(io, QStringLiteral("cannot create %1: %2").arg(args[0], QString::fromLocal8Bit(std::strerror(errno))));
        // A short write is a failure too: the count must equal the whole PEM size.
        const bool written = ::write(fd, pem.constData(), size_t(pem.size())) == pem.size();
        // close stands first in the condition so that the descriptor is closed even after a failed
        // write, and its own error counts as well. The leftover file is removed, since O_EXCL
        // would otherwise refuse the next run with the same FILE.
        if (::close(fd) != 0 || !written) {
            ::unlink(QFile::encodeName(args[0]).constData());
            return fail(io, QStringLiteral("cannot write ") + args[0]);
        }
        io.out(QStringLiteral("update-public-key = %1\n").arg(QString::fromLatin1(key->publicKey().toBase64())));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeKeygenCommand()
{
    return std::make_unique<KeygenCommand>();
}
