#include "Int21h.h"
#include "app/data/DataManager.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun tool(const QStringList &args)
{
    QProcess process;
    process.start(BRENTOLA_BINARY_DIR "/tools/brentola-tool/brentola-tool", args);
    ToolRun r;
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit) {
        r.exitCode = process.exitCode();
        r.out = process.readAllStandardOutput();
        r.err = process.readAllStandardError();
    }
    return r;
}
} // namespace

TEST(BrentolaToolSession, ShowUnscramblesASessionFileAndRefusesOthers)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("meSessionInfo");
    const QJsonObject content{{"_session", QJsonObject{{"Connected", true}, {"SessionType", "FB"}}}};
    ASSERT_TRUE(DataManager::writeTextFile(file, Int21h::jsonEncode(content), true));

    const ToolRun shown = tool({"session", "show", file});
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_EQ(Int21h::jsonDecode(QString::fromUtf8(shown.out)), content);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    bytes[8] = bytes[8] == 'A' ? 'B' : 'A';
    f.seek(0);
    f.write(bytes);
    f.close();
    const ToolRun tampered = tool({"session", "show", file});
    EXPECT_EQ(tampered.exitCode, 1);
    EXPECT_TRUE(tampered.err.contains("checksum")) << tampered.err.toStdString();

    EXPECT_EQ(tool({"session", "show", tmp.filePath("none")}).exitCode, 1);
    EXPECT_EQ(tool({"session", "show"}).exitCode, 2);
}
