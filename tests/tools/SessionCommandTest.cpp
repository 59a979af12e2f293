/*
 * Checks that the tool can read back a session file written by the application's own code. The
 * file is written through DataManager, shown, then damaged by one character and shown again.
 */
#include "Int21h.h"
#include "app/data/DataManager.h"
#include "support/ProcessRun.h"
#include "support/TestFiles.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::runTool;

TEST(BrentolaToolSession, ShowUnscramblesASessionFileAndRefusesOthers)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("meSessionInfo");
    const QJsonObject content{{"_session", QJsonObject{{"Connected", true}, {"SessionType", "FB"}}}};
    ASSERT_TRUE(DataManager::writeTextFile(file, Int21h::jsonEncode(content), true));

    const testsupport::ProcessRun shown = runTool({"session", "show", file});
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_EQ(Int21h::jsonDecode(QString::fromUtf8(shown.out)), content);

    QByteArray bytes = testsupport::readAll(file);
    // Guards the index used next.
    ASSERT_GT(bytes.size(), 8);
    // Replaces one letter with another, so the length stays the same and the error must name the
    // checksum.
    bytes[8] = bytes[8] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(testsupport::writeFile(file, bytes));
    const testsupport::ProcessRun tampered = runTool({"session", "show", file});
    EXPECT_EQ(tampered.exitCode, 1);
    EXPECT_TRUE(tampered.err.contains("checksum")) << tampered.err.toStdString();

    // An absent file is a failure of the command, an absent argument a wrong command line.
    EXPECT_EQ(runTool({"session", "show", tmp.filePath("none")}).exitCode, 1);
    EXPECT_EQ(runTool({"session", "show"}).exitCode, 2);
}
