/*
 * Checks when a downloaded content archive is taken: its SHA-256 must be the one the configuration
 * document names, if it names one, and with an update-public-key set, the document's Ed25519
 * signature must verify over that digest. The first test asks ArchiveCheck directly. The others
 * serve a document and an archive from a test installation, start it, wait until it is ready, and
 * then compare the content, the log and the number of fetches. One table of signature cases drives
 * both the direct check and the full start, so the two must give the same reasons.
 */
#include "app/data/ArchiveCheck.h"
#include "app/data/DataArchive.h"
#include "app/data/DataManager.h"
#include "support/LogCapture.h"
#include "support/TestInstallation.h"

#include "platform/crypto/Ed25519Signer.h"
#include "platform/crypto/Sha256.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Ed25519Signer;
using testsupport::readAll;

namespace {

// Two key pairs: the publisher's public half goes into the settings, while the other one makes
// signatures that are well formed but come from the wrong key.
struct Keys {
    Ed25519Signer publisher = *Ed25519Signer::generate();
    Ed25519Signer other = *Ed25519Signer::generate();
    QString publicKey() const { return QString::fromLatin1(publisher.publicKey().toBase64()); }
};

QString signatureOf(const Ed25519Signer &key, const QByteArray &digest)
{
    // What is signed is the raw digest of 32 bytes, not the archive and not the hex text. The
    // signature has 64 bytes, which makes 88 base64 characters.
    return QString::fromLatin1(key.sign(digest).toBase64());
}

// The ways a document's ZipSignature can be for an archive of `digest`.
struct SignatureCase {
    const char *name;
    std::function<QString(const Keys &, const QByteArray &digest)> signature; // null: none in the document
    const char *refusal;                                                       // empty: taken
};

// The refusal texts are compared word for word. "too short" keeps 44 of the 88 characters, which
// still decode, but to 33 bytes. "wrong archive" is a valid signature by the right key over the
// digest of no data, so only the comparison with this archive's digest can refuse it.
const SignatureCase signatureCases[] = {
    {"signed", [](const Keys &k, const QByteArray &d) { return signatureOf(k.publisher, d); }, ""},
    {"missing", nullptr, "the configuration carries no ZipSignature"},
    {"not base64", [](const Keys &, const QByteArray &) { return QString("not base64!"); },
     "its ZipSignature is not the base64 of 64 bytes"},
    {"too short", [](const Keys &k, const QByteArray &d) { return signatureOf(k.publisher, d).left(44); },
     "its ZipSignature is not the base64 of 64 bytes"},
    {"wrong key", [](const Keys &k, const QByteArray &d) { return signatureOf(k.other, d); },
     "its ZipSignature does not verify with the update-public-key"},
    {"wrong archive",
     [](const Keys &k, const QByteArray &) { return signatureOf(k.publisher, platform::Sha256().result()); },
     "its ZipSignature does not verify with the update-public-key"},
};

QJsonObject withSignature(QJsonObject doc, const SignatureCase &c, const Keys &keys, const QByteArray &digest)
{
    // A null function leaves the member out altogether, which is another case than an empty text.
    if (c.signature)
        doc["ZipSignature"] = c.signature(keys, digest);
    return doc;
}

} // namespace

TEST(ArchiveCheckTest, AnArchiveIsTakenOnlyWithItsDigestAndTheKeysSignatureOverIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.zip");
    ASSERT_TRUE(testsupport::writeFile(file, "archive bytes"));
    const QByteArray digest = platform::Sha256::ofFile(file);
    const Keys keys;
    for (const SignatureCase &c : signatureCases) {
        const DataArchive doc(withSignature({{"ZipUrl", "http://x/a.zip"}}, c, keys, digest));
        // The streamed digest and the one read from the file give the same answer.
        EXPECT_EQ(ArchiveCheck(doc, keys.publicKey()).refusal(file, digest), c.refusal) << c.name;
        // An empty digest makes the check compute it from the file.
        EXPECT_EQ(ArchiveCheck(doc, keys.publicKey()).refusal(file, {}), c.refusal) << c.name;
        // Without a key nothing of the signature counts.
        EXPECT_EQ(ArchiveCheck(doc, "").refusal(file, digest), "") << c.name;
    }

    // The digest comes first, in either case of hex digits.
    const QString hex = QString::fromLatin1(digest.toHex());
    const QJsonObject signedDoc{{"ZipSignature", signatureOf(keys.publisher, digest)}};
    QJsonObject doc = signedDoc;
    // toHex gives lower case, so this covers the other spelling.
    doc["ZipSHA256"] = hex.toUpper();
    EXPECT_EQ(ArchiveCheck(DataArchive(doc), keys.publicKey()).refusal(file, digest), "");
    // A well-formed digest of the wrong value. The signature in this document is valid, so the
    // refusal can only come from the digest.
    doc["ZipSHA256"] = QString(64, 'a');
    EXPECT_EQ(ArchiveCheck(DataArchive(doc), keys.publicKey()).refusal(file, digest),
              "its SHA-256 is not " + QString(64, 'a'));
    // A key that is not one refuses everything; an unreadable file too.
    EXPECT_EQ(ArchiveCheck(DataArchive(signedDoc), "c2hvcnQ=").refusal(file, digest),
              "the update-public-key is not usable: the key holds 5 bytes, not 32");
    // No digest is passed, so the missing file has to be read and the check ends there.
    EXPECT_EQ(ArchiveCheck(DataArchive(signedDoc), keys.publicKey()).refusal(dir.filePath("none"), {}),
              "it cannot be read");
}

TEST(ArchiveCheckTest, ARefusedSignatureKeepsTheContentLogsOnceAndClearsTheAddress)
{
    const Keys keys;
    for (const SignatureCase &c : signatureCases) {
        testsupport::TestInstallation installation;
        const QString zip = installation.serveZip("content-1.zip", {{"index.html", "downloaded"}});
        const QByteArray digest = platform::Sha256::ofFile(installation.path("service/static/content-1.zip"));
        // The query is there to be looked for in the log: the line expected below ends with the
        // bare address.
        installation.serve(withSignature(testsupport::configDocument("SERVED", zip + "?token=secret", "service"), c,
                                         keys, digest));
        testsupport::LogCapture log;
        // The key reaches the check through the settings, as in a normal start.
        DataManager &dm = installation.start({.settings = "update-public-key=" + keys.publicKey() + "\n"});
        ASSERT_TRUE(installation.waitReady()) << c.name;

        const bool taken = QString(c.refusal).isEmpty();
        // A refusal is no failed start: the installation gets ready and goes on with the content
        // it was shipped with.
        EXPECT_EQ(readAll(installation.content("index.html")), taken ? "downloaded" : "shipped index") << c.name;
        const QStringList refused = log.lines.filter("content archive refused");
        // Exactly one line for a refusal and none for an archive that is taken.
        EXPECT_EQ(refused, taken ? QStringList() : QStringList{"ERROR: content archive refused, " + QString(c.refusal) + ": " + zip})
            << c.name;
        // An empty ZipUrl in the fetched document marks the archive as not taken.
        EXPECT_EQ(dm.fetchedArchive()->ZipUrl().isEmpty(), !taken) << c.name;
        // One fetch in every case: the signature can only be judged once the archive is there, and
        // a refusal does not start another download.
        EXPECT_EQ(installation.requestsFor("content-1.zip"), 1) << c.name;
        // The downloaded file is gone from the cache whether it was unpacked or refused.
        EXPECT_TRUE(QDir(installation.platform().platform().folders().cacheDirectory()).entryList({"*.zip"}).isEmpty())
            << c.name;
    }
}

TEST(ArchiveCheckTest, TheStandInsSignedContentArchiveIsTakenWithTheMatchingKeyOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("www/index.html"), "signed content"));
    const Keys keys;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("key.pem"), keys.publisher.pem()));
    for (const bool rightKey : {true, false}) {
        testsupport::TestInstallation installation({"--content", dir.filePath("www"), "--sign-key", dir.filePath("key.pem")});
        installation.serve(testsupport::configDocument("SERVED", "content/www.zip", "service"));
        const QString key = QString::fromLatin1((rightKey ? keys.publisher : keys.other).publicKey().toBase64());
        installation.start({.settings = "update-public-key=" + key + "\n"});
        ASSERT_TRUE(installation.waitReady()) << rightKey;
        EXPECT_EQ(readAll(installation.content("index.html")), rightKey ? "signed content" : "shipped index") << rightKey;
    }
}

TEST(ArchiveCheckTest, AnArchiveRefusedForItsSignatureIsNotFetchedAgainUntilTheDocumentNamesAnother)
{
    const Keys keys;
    // The two rounds differ in whether the document names the archive's digest, which decides if a
    // refusal is final.
    for (const bool namesDigest : {true, false}) {
        SCOPED_TRACE(namesDigest);
        testsupport::TestInstallation installation;
        const QString zip = installation.serveZip("content-1.zip", {{"index.html", "downloaded"}});
        const QByteArray digest = platform::Sha256::ofFile(installation.path("service/static/content-1.zip"));
        QJsonObject doc = testsupport::configDocument("SERVED", zip, "service");
        if (namesDigest)
            doc["ZipSHA256"] = QString::fromLatin1(digest.toHex());
        // A sound signature over the right digest, but by a key that the settings do not name.
        doc["ZipSignature"] = signatureOf(keys.other, digest);
        installation.serve(doc);
        // Used for every start below, so that the key stays the same and only the document
        // changes.
        const testsupport::RunSetup run{.settings = "update-public-key=" + keys.publicKey() + "\n"};
        installation.start(run);
        ASSERT_TRUE(installation.waitReady());
        EXPECT_EQ(installation.requestsFor("content-1.zip"), 1);

        // The bytes were the document's: the same document and key give the
        // same refusal, so the archive is not fetched again. Without a digest
        // in the document a damaged transfer fails alike, so it is.
        testsupport::LogCapture log;
        installation.start(run);
        ASSERT_TRUE(installation.waitReady());
        EXPECT_EQ(installation.requestsFor("content-1.zip"), namesDigest ? 1 : 2);
        // The skipped download is logged, so the reason for the old content can be found.
        EXPECT_EQ(log.lines.filter("refused before for its signature").size(), namesDigest ? 1 : 0);
        EXPECT_EQ(readAll(installation.content("index.html")), "shipped index");

        // A document that signs it right names another archive.
        doc["ZipSignature"] = signatureOf(keys.publisher, digest);
        // Address and bytes are as before. The new signature alone makes this another document, to
        // which the remembered refusal does not apply.
        installation.serve(doc);
        installation.start(run);
        ASSERT_TRUE(installation.waitReady());
        // The count runs over all three starts: 1 + 0 + 1 with a digest in the document, 1 + 1 + 1
        // without.
        EXPECT_EQ(installation.requestsFor("content-1.zip"), namesDigest ? 2 : 3);
        EXPECT_EQ(readAll(installation.content("index.html")), "downloaded");
    }
}
