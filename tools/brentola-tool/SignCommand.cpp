/*
 * Signs an archive's SHA-256 digest and prints the digest and the signature as two configuration
 * members. The key is loaded first and the archive hashed second, and a failure of either ends the
 * run before anything is printed.
 */
#include "Command.h"

#include "platform/crypto/Ed25519Signer.h"
#include "platform/crypto/Sha256.h"

#include <QFile>

#include <memory>

namespace {

// The configuration members that let the shell take a signed archive.
class SignCommand : public Command {
public:
    QString name() const override { return QStringLiteral("sign"); }
    QString arguments() const override { return QStringLiteral("FILE ARCHIVE"); }
    QString description() const override
    {
        return QStringLiteral("Signs the SHA-256 of ARCHIVE with the private key in FILE (as keygen\n"
                              "writes it) and prints the configuration's \"ZipSHA256\" and\n"
                              "\"ZipSignature\" members.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (args.size() != 2)
            return usageError(io, QStringLiteral("expects a key FILE and an ARCHIVE"));
        QFile keyFile(args[0]);
        if (!keyFile.open(QIODevice::ReadOnly))
            return fail(io, QStringLiteral("cannot read %1: %2").arg(args[0], keyFile.errorString()));
        QString problem;
        const auto key = platform::Ed25519Signer::fromPem(keyFile.readAll(), &problem);
        // `problem` completes the sentence that starts with the file name, so its text has to fit
        // after "is".
        if (!key)
            return fail(io, args[0] + QStringLiteral(" is ") + problem);
        const QByteArray digest = platform::Sha256::ofFile(args[1]);
        // An empty digest marks an archive that could not be read; a real SHA-256 digest has 32
        // bytes.
        if (digest.isEmpty())
            return fail(io, QStringLiteral("cannot read ") + args[1]);
        // The signature covers the raw digest bytes, not the hexadecimal text printed beside it.
        io.out(QStringLiteral("\"ZipSHA256\": \"%1\",\n\"ZipSignature\": \"%2\"\n")
                   .arg(QString::fromLatin1(digest.toHex()), QString::fromLatin1(key->sign(digest).toBase64())));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeSignCommand()
{
    return std::make_unique<SignCommand>();
}
