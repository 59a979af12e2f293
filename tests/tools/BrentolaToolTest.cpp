/*
 * Runs the command line tool as a separate process and checks its exit code, standard output and
 * standard error. The tests cover JSON rewriting, hashing, Base64, wrong usage and the scrambled
 * text form. Across them, exit code 1 stands for input that cannot be processed and 2 for a wrong
 * command line, with nothing on standard output wherever that is checked.
 */
#include "support/ProcessRun.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using testsupport::ProcessRun;
using testsupport::runTool;

TEST(BrentolaTool, JsonRewritesInTheSystemsFormOrFailsClearly)
{
    // Covers several rules at once: keys come out sorted, the later duplicate "a" wins, 2e21
    // becomes 2e+21, and the escaped é becomes raw UTF-8 while the newline stays escaped.
    ProcessRun r = runTool({"json"}, "{\"b\":[1,2e21,\"\\u00e9\\n\"],\"a\":{},\"a\":[]}\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "{\n    \"a\": [],\n    \"b\": [\n        1,\n        2e+21,\n        \"\xC3\xA9\\n\"\n    ]\n}\n");

    r = runTool({"json", "--compact"}, " [ 1.50 , null , true ] ");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "[1.5,null,true]\n");

    // Empty input, a trailing comma, single quotes, and two values in a row.
    for (const QByteArray &bad : {QByteArray(""), QByteArray("[1,]"), QByteArray("{'a':1}"), QByteArray("1 2")}) {
        r = runTool({"json"}, bad);
        EXPECT_EQ(r.exitCode, 1) << bad.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err, "brentola-tool json: the input is not JSON\n");
    }
}

TEST(BrentolaTool, Md5GuidAndBase64)
{
    ProcessRun r = runTool({"md5", "abc"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "900150983CD24FB0D6963F7D28E17F72\n");

    r = runTool({"guid"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}\n$").match(QString::fromLatin1(r.out)).hasMatch()) << r.out.toStdString();

    r = runTool({"base64", "encode", "h\xC3\xA9"});
    EXPECT_EQ(r.out, "aMOp\n");
    // The final newline must be encoded too: the bytes 68 69 0A give "aGkK", whereas "hi" alone
    // would give "aGk=".
    r = runTool({"base64", "encode"}, "hi\n"); // standard input as it is
    EXPECT_EQ(r.out, "aGkK\n");
    r = runTool({"base64", "decode"}, "aMOp\n");
    EXPECT_EQ(r.exitCode, 0);
    // Decoded bytes are written without an added newline, unlike the encoded form.
    EXPECT_EQ(r.out, "h\xC3\xA9");
    r = runTool({"base64", "decode", "aGkK"});
    EXPECT_EQ(r.out, "hi\n");
    r = runTool({"base64", "decode", "a!b="});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "brentola-tool base64: the input is not Base64\n");
}

TEST(BrentolaTool, WrongCommandLinesExitWithTwoAndHelpListsEveryCommand)
{
    const QList<QStringList> wrong{{}, {"bogus"}, {"json", "--pretty"}, {"md5"}, {"md5", "a", "b"},
                                   {"guid", "x"}, {"base64"}, {"base64", "rot13", "x"}};
    for (const QStringList &args : wrong) {
        const ProcessRun r = runTool(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
    const ProcessRun help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The surrounding newlines make each entry match a whole line of the help.
    for (const char *line : {"\n  json [--compact]\n", "\n  md5 TEXT\n", "\n  guid\n", "\n  base64 encode|decode [TEXT]\n"})
        EXPECT_TRUE(help.out.contains(line)) << line;
}

TEST(BrentolaTool, ScrambleAndUnscrambleRoundTripAndRefuseADamagedText)
{
    struct Case {
        QByteArray plain;
        const char *form;
    } cases[] = {
        {"{\"_session\": \"caf\xC3\xA9 \xF0\x9F\x98\x80\"}\n", "^[0-9A-F]{4}[A-Za-z0-9_-]+[0-9a-f]{4}$"},
        {"", "^0000[0-9a-f]{4}$"}, // the empty text: its checksum and the key
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        ProcessRun r = runTool({"scramble"}, c.plain);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Drops the newline the tool adds, since the pattern and the damage below work on the bare
        // text.
        const QByteArray scrambled = r.out.trimmed();
        EXPECT_TRUE(QRegularExpression(c.form).match(QString::fromLatin1(scrambled)).hasMatch()) << scrambled.toStdString();

        r = runTool({"unscramble"}, scrambled + "\n");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.plain);
    }

    ProcessRun r = runTool({"scramble"}, cases[0].plain);
    QByteArray damaged = r.out.trimmed();
    // Index 5 lies past the four leading hex digits, in the body. Swapping one letter for another
    // keeps the text well formed, so it is the checksum that must refuse it.
    damaged[5] = damaged[5] == 'A' ? 'B' : 'A';
    r = runTool({"unscramble"}, damaged);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.startsWith("brentola-tool unscramble: the checksum does not match")) << r.err.toStdString();
}
