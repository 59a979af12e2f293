/*
 * Tells whether a signed archive would be accepted, using the application's own classes instead of
 * a second implementation. The key passes through Settings and the signature through a DataArchive
 * document, and ArchiveCheck then judges the file with both.
 */
#include "Command.h"

#include "app/data/ArchiveCheck.h"
#include "app/data/DataArchive.h"

#include "platform/app/Settings.h"

#include <QJsonObject>

#include <memory>

namespace {

// The shell's own check of a signed archive.
class VerifyCommand : public Command {
public:
    QString name() const override { return QStringLiteral("verify"); }
    QString arguments() const override { return QStringLiteral("KEY ARCHIVE SIGNATURE"); }
    QString description() const override
    {
        return QStringLiteral("Checks ARCHIVE as the shell does with update-public-key KEY and the\n"
                              "configuration's ZipSignature SIGNATURE (both base64): exit status 0\n"
                              "when it would be taken, else 1 with the reason.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (args.size() != 3)
            return usageError(io, QStringLiteral("expects a KEY, an ARCHIVE and a SIGNATURE"));
        // The key as the shell reads its update-public-key setting.
        const QString key = platform::Settings({}, {{platform::Settings::UPDATE_PUBLIC_KEY, args[0]}}).updatePublicKey();
        // Tested after Settings has handled the value, so the check below is not reached without a
        // key.
        if (key.isEmpty())
            return fail(io, QStringLiteral("the KEY is empty"));
        // The document holds ZipSignature alone, so no other member of a real configuration takes
        // part in the verdict.
        const DataArchive document(QJsonObject{{QStringLiteral("ZipSignature"), args[2]}});
        const QString refused = ArchiveCheck(document, key).refusal(args[1], {});
        // The refusal is a text that gives the reason; an empty one means that the archive is
        // taken.
        if (!refused.isEmpty())
            return fail(io, args[1] + QStringLiteral(" refused, ") + refused);
        io.out(args[1] + QStringLiteral(": signature verified\n"));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeVerifyCommand()
{
    return std::make_unique<VerifyCommand>();
}
