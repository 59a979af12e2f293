/*
 * Packs a folder into a content archive and reports the result. The work is done by
 * platform::ZipPacker::pack, which fills a Packed record and returns an error text. An empty text
 * means success, so the record is read only after that test.
 */
#include "Command.h"

#include "platform/zip/ZipPacker.h"

#include <memory>

namespace {

// A content archive made the same way every time.
class PackCommand : public Command {
public:
    QString name() const override { return QStringLiteral("pack"); }
    QString arguments() const override { return QStringLiteral("FOLDER ARCHIVE"); }
    QString description() const override
    {
        return QStringLiteral("Packs the files of FOLDER into the content archive ARCHIVE: the same\n"
                              "folder always gives the same bytes, and an unchanged file the same\n"
                              "entry. Links, special files and names the shell would not unpack are\n"
                              "refused. Prints the files, their bytes and the archive's SHA-256.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (args.size() != 2)
            return usageError(io, QStringLiteral("expects a FOLDER and an ARCHIVE"));
        platform::ZipPacker::Packed packed;
        if (const QString error = platform::ZipPacker::pack(args[0], args[1], packed); !error.isEmpty())
            return fail(io, error);
        // Each chained arg call fills the lowest place marker still left, so the calls must keep
        // the order of the sentence: files, bytes, archive size, digest. The last line is already
        // written as a JSON member, ready to be copied into a configuration.
        io.out(QStringLiteral("%1 files, %2 bytes, packed into %3 bytes\n\"ZipSHA256\": \"%4\"\n")
                   .arg(packed.files)
                   .arg(packed.bytes)
                   .arg(packed.archiveBytes)
                   .arg(QString::fromLatin1(packed.sha256.toHex())));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makePackCommand()
{
    return std::make_unique<PackCommand>();
}
