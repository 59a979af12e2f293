#include "platform/crypto/Ed25519Signer.h"
#include "platform/crypto/Ed25519Verifier.h"
#include "platform/crypto/Sha256.h"

#include "support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

TEST(Sha256Test, DigestsPieceByPieceAndFilesInBlocks)
{
    Sha256 hash;
    hash.addData("a", 1);
    hash.addData(QByteArray("bc"));
    EXPECT_EQ(hash.result().toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // It starts over after a result.
    EXPECT_EQ(hash.result().toHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    QTemporaryDir dir;
    const QByteArray big(600 * 1024 + 7, 'z');
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("f"), big));
    Sha256 whole;
    whole.addData(big);
    EXPECT_EQ(Sha256::ofFile(dir.filePath("f")), whole.result());
    Sha256 prefix;
    ASSERT_TRUE(prefix.addFile(dir.filePath("f"), 300000));
    Sha256 expected;
    expected.addData(big.left(300000));
    EXPECT_EQ(prefix.result(), expected.result());
    EXPECT_FALSE(prefix.addFile(dir.filePath("f"), big.size() + 1));
    EXPECT_TRUE(Sha256::ofFile(dir.filePath("missing")).isEmpty());
}

TEST(Ed25519Test, WhatAKeySignsItsPublicKeyVerifiesAndNothingElse)
{
    const auto signer = Ed25519Signer::generate();
    ASSERT_TRUE(signer);
    const QByteArray message = QByteArray(32, '\x5a');
    const QByteArray signature = signer->sign(message);
    ASSERT_EQ(signature.size(), Ed25519Verifier::SIGNATURE_SIZE);
    const auto verifier = Ed25519Verifier::fromBase64(QString::fromLatin1(signer->publicKey().toBase64()));
    ASSERT_TRUE(verifier);
    EXPECT_TRUE(verifier->verify(message, signature));

    QByteArray otherMessage = message;
    otherMessage[0] = 'x';
    QByteArray flipped = signature;
    flipped[10] = char(flipped[10] ^ 1);
    const auto other = Ed25519Signer::generate();
    EXPECT_FALSE(verifier->verify(otherMessage, signature));
    EXPECT_FALSE(verifier->verify(message, flipped));
    EXPECT_FALSE(verifier->verify(message, other->sign(message)));
    EXPECT_FALSE(verifier->verify(message, signature.left(63)));

    // Written as PEM and read back, it is the same key.
    const QByteArray pem = signer->pem();
    EXPECT_TRUE(pem.startsWith("-----BEGIN PRIVATE KEY-----")) << pem.constData();
    const auto read = Ed25519Signer::fromPem(pem);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->publicKey(), signer->publicKey());
    EXPECT_TRUE(verifier->verify(message, read->sign(message)));
    QString problem;
    EXPECT_FALSE(Ed25519Signer::fromPem("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", &problem));
    EXPECT_FALSE(problem.isEmpty());
}

TEST(Ed25519Test, APublicKeyIsThe32BytesOfItsStrictBase64)
{
    const QString good = QString::fromLatin1(Ed25519Signer::generate()->publicKey().toBase64());
    EXPECT_TRUE(Ed25519Verifier::fromBase64(good));
    for (const QString &bad : {QString(), QString("not base64!"), good.chopped(1), good.left(40) + "=",
                               QString::fromLatin1(QByteArray(31, 'k').toBase64()),
                               QString::fromLatin1(QByteArray(33, 'k').toBase64()), " " + good}) {
        QString problem;
        EXPECT_FALSE(Ed25519Verifier::fromBase64(bad, &problem)) << bad.toStdString();
        EXPECT_FALSE(problem.isEmpty()) << bad.toStdString();
    }
}
