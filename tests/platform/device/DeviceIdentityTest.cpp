/*
 * Derives identifiers from a machine-id file written to a temporary folder and compares them
 * across application names. The same name gives the same id and another name a different one,
 * while a missing or blank file leaves the identity unsupported.
 */
#include "platform/device/DeviceIdentity.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::DeviceIdentity;

namespace {
QString machineIdFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("machine-id"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // f closes as it goes out of scope, so the content is on disk before the caller opens the
    // path.
    return path;
}
} // namespace

TEST(DeviceIdentityTest, IsAnApplicationSpecificHashOfTheMachineId)
{
    QTemporaryDir dir;
    const QByteArray raw("0123456789abcdef0123456789abcdef");
    const QString path = machineIdFile(dir, raw + "\n");
    const DeviceIdentity a(path, "it.a"), sameApp(path, "it.a"), otherApp(path, "it.b");

    ASSERT_TRUE(a.isSupported());
    const QString id = a.uniqueId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch()) << id.toStdString();
    // The raw id is itself 32 hex digits and would pass the pattern above once uppercased, so this
    // rules out passing it through unhashed.
    EXPECT_NE(id, QString::fromLatin1(raw).toUpper());
    EXPECT_EQ(sameApp.uniqueId(), id);
    EXPECT_NE(otherApp.uniqueId(), id);
}

TEST(DeviceIdentityTest, UnsupportedWithoutAMachineId)
{
    QTemporaryDir dir;
    for (const QString &path : {dir.filePath(QStringLiteral("missing")), machineIdFile(dir, " \n")}) {
        const DeviceIdentity identity(path, "it.a");
        EXPECT_FALSE(identity.isSupported());
        EXPECT_TRUE(identity.uniqueId().isNull());
    }
}
