#include "support/ProcessRun.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using testsupport::ProcessRun;
using testsupport::runTool;

namespace {

struct Call {
    QString args;
    QString expected; // the output line, or a pattern when it starts with "~"
};

// One call of every helper; the random ones are checked by their form.
const QMap<QString, Call> &everyHelper()
{
    static const QMap<QString, Call> calls{
        {"Int21h.strTokens", {R"(["//a//b/", "/"])", R"(["a","b"])"}},
        {"Int21h.trim", {"[null]", R"("null")"}},
        {"Int21h.safe", {"[42]", R"("42")"}},
        {"Int21h.safeHtmlText", {R"(["&ldquo;Hi&rdquo;"])", R"("\"Hi\"")"}},
        {"Int21h.sqlQuote", {R"(["it's"])", R"("'it''s'")"}},
        {"Int21h.replaceAll", {R"(["aaa", "a", "b"])", R"("bbb")"}},
        {"Int21h.isNullOrEmpty", {R"([""])", "true"}},
        {"Int21h.endsWith", {R"(["abc", "bc"])", "true"}},
        {"Int21h.Compare", {R"([" b", "B", true])", "0"}},
        {"Int21h.getClassName", {"[[1]]", R"("Array")"}},
        {"Int21h.atoi", {R"(["abc", 5])", "5"}},
        {"Int21h.atol", {R"(["3.5kg"])", "3.5"}},
        {"Int21h.strEncode16", {R"(["Az"])", R"("0041007A")"}},
        {"Int21h.strDecode16", {R"(["0041007A"])", R"("Az")"}},
        {"Int21h.base64Encode", {R"(["hé"])", R"("aMOp")"}},
        {"Int21h.base64Decode", {R"(["a!b="])", "null"}},
        {"Int21h.MD5", {R"(["abc"])", R"("900150983CD24FB0D6963F7D28E17F72")"}},
        {"Int21h.NewGuid", {"", "~^\"[0-9A-F]{32}\"$"}},
        {"Int21h.jsonEncode", {R"([{"a":1}])", R"("{\n    \"a\": 1\n}")"}},
        {"Int21h.jsonDecode", {R"(["[1,{\"b\":null}]"])", R"([1,{"b":null}])"}},
        {"Int21h.rnd", {"[3, 1]", "~^[123]$"}},
        {"Int21h.RndInt", {"[999, 65535]", "~^\\d{3,5}$"}},
        {"Int21h.lPad", {R"([7, "0", 4])", R"("0007")"}},
        {"Int21h.VectorToArray", {R"([[1,"a"]])", R"([1,"a"])"}},
        {"Int21h.ZorSimpleCrypt", {R"(["", null, true])", "~^\"0000[0-9a-f]{4}\"$"}},
        {"Int21h.ZorSimpleDeCrypt", {R"(["000003e7", null, true])", R"("")"}},
        {"Int21h.ZorCrypt", {R"(["a", "k", false])", R"("Cg")"}},
        {"Int21h.ZorDeCrypt", {R"(["Cg", "k", false])", R"("a")"}},
        {"Int21h.base64UrlEncode", {R"(["??>"])", R"("Pz8-")"}},
        {"Int21h.base64UrlDecode", {R"(["Pz8-"])", R"("??>")"}},
        {"Int21h.numberFormat", {"[1234567.891]", R"("1.234.567,89")"}},
        {"Int21h.formatDecimals", {"[5.1, 2]", R"("5.10")"}},
        {"Int21h.shuffle", {"[[1,2,3]]", "~^\\[[123],[123],[123]\\]$"}},
        {"Int21h.MatriceSwapRows", {"[[[1],[2]], 0, 1]", "[[2],[1]]"}},
        {"Int21h.MatriceSwapCols", {"[[[1,2],[3,4]], 0, 1]", "[[2,1],[4,3]]"}},
        {"Int21h.MacroReplaces", {R"(["{{n}} and {n}", {"n": "X"}])", R"("X and X")"}},
        {"Int21h.MacroReplacesEx", {R"(["[[{n};many;one;none]]", {"n": 1}])", R"("one")"}},
        {"Int21h.removeNameSpaceFromXml", {R"(["<a xmlns=\"urn:x\"><b/></a>"])", R"("<a><b/></a>")"}},
        {"Vic20.trim", {R"([" a "])", R"("a")"}},
        {"Vic20.contains", {R"(["abc", "b"])", "true"}},
        {"Vic20.count", {R"(["aAaa", "aa", false])", "2"}},
        {"Vic20.isEmpty", {"[null]", "true"}},
        {"Vic20.isNumeric", {R"(["1e"])", "false"}},
        {"Vic20.padLeft", {R"(["7", 3, "0"])", R"("007")"}},
        {"Vic20.padRight", {R"(["7", 3])", R"("7  ")"}},
        {"Vic20.properCase", {R"(["HELLO, i SAID"])", R"("Hello, I said")"}},
        {"Vic20.strip", {R"(["<b>x</b>"])", R"("x")"}},
        {"Vic20.isValidEmail", {R"(["a@bc.it"])", "true"}},
        {"Vic20.replace", {R"j(["a-b", "(\\w)-(\\w)", "$2-$1"])j", R"("b-a")"}},
        {"Vic20.replace2", {R"(["a.b", ".", "!"])", R"("a!b")"}},
        {"Vic20.left", {R"(["abc", 2])", R"("ab")"}},
        {"Vic20.right", {R"(["abc", 5])", R"("abc")"}},
        {"Vic20.mid", {R"(["abcdef", 2])", R"("cdef")"}},
        {"Vic20.utf8Encode", {R"(["è\n😀"])", R"("&#232;&#10;&#55357;&#56832;")"}},
        {"Vic20.encodeStringXml", {R"(["<x><![CDATA[è]]></x>"])", R"("<x><![CDATA[&#232;]]></x>")"}},
    };
    return calls;
}

} // namespace

TEST(HelperCommand, EveryListedHelperRuns)
{
    const ProcessRun list = runTool({"helper", "--list"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    QSet<QString> listed;
    for (const QString &line : QString::fromUtf8(list.out).split('\n', Qt::SkipEmptyParts))
        listed.insert(line.section('(', 0, 0));
    const QList<QString> tested = everyHelper().keys();
    EXPECT_EQ(listed, QSet<QString>(tested.begin(), tested.end()));

    for (auto it = everyHelper().begin(); it != everyHelper().end(); ++it) {
        QStringList args{"helper", it.key()};
        if (!it->args.isEmpty())
            args.append(it->args);
        const ProcessRun r = runTool(args);
        EXPECT_EQ(r.exitCode, 0) << it.key().toStdString() << ": " << r.err.toStdString();
        const QString out = QString::fromUtf8(r.out).chopped(r.out.endsWith('\n') ? 1 : 0);
        if (it->expected.startsWith('~'))
            EXPECT_TRUE(QRegularExpression(it->expected.mid(1)).match(out).hasMatch()) << it.key().toStdString() << ": " << out.toStdString();
        else
            EXPECT_EQ(out, it->expected) << it.key().toStdString();
    }
}

TEST(HelperCommand, UnknownNamesAndWrongArgumentsExitWithTwo)
{
    const std::initializer_list<std::pair<QStringList, QString>> wrong{
        {{"helper"}, "expects a helper NAME"},
        {{"helper", "Int21h.nope"}, "unknown helper 'Int21h.nope'"},
        {{"helper", "Vic20.trim", "[\"a\""}, "JSON-ARGS must be a JSON array"},
        {{"helper", "Vic20.trim", "{}"}, "JSON-ARGS must be a JSON array"},
        {{"helper", "Vic20.trim"}, "argument 1 (s) is missing"},
        {{"helper", "Vic20.trim", "[\"a\", 1]"}, "takes at most 1 arguments, not 2"},
        {{"helper", "Vic20.left", "[\"abc\", 1.5]"}, "argument 2 (quanti) must be an integer, not the number 1.5"},
        {{"helper", "Int21h.numberFormat", "[\"12\"]"}, "argument 1 (number) must be a number, not a text"},
        {{"helper", "Int21h.shuffle", "[null]"}, "argument 1 (array) must be an array, not null"},
        {{"helper", "Int21h.removeNameSpaceFromXml", "[\"<a>\"]"}, "must be an XML text, not a text"},
    };
    for (const auto &[args, message] : wrong) {
        const ProcessRun r = runTool(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("brentola-tool helper: ")) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(message)) << r.err.toStdString();
    }
}
