/*
 * Makes functions of Int21h and Vic20 callable by name, with a JSON array as arguments and a JSON
 * value as result. buildHelpers sets beside each name its parameter list and a lambda that does
 * the call; helpers() keeps the finished list and find looks a name up in it. The array has to go
 * through Helper::bind before the lambda runs, because bind checks the kinds and fills in what was
 * left out, while the lambdas read by position and check nothing. signature turns the same
 * parameter data into readable text.
 */
#include "HelperCatalogue.h"

#include "Int21h.h"
#include "Vic20.h"

#include <cmath>
#include <optional>

namespace {

using Kind = HelperCatalogue::Kind;
using Parameter = HelperCatalogue::Parameter;
using Args = HelperCatalogue::Arguments;

// These short makers keep each row of the table below readable. The forms with a second argument
// set the fallback that bind appends when the call gives fewer arguments.
Parameter text(const char *name) { return {QString::fromLatin1(name), Kind::Text}; }
Parameter text(const char *name, const char *fallback) { return {QString::fromLatin1(name), Kind::Text, QString::fromUtf8(fallback)}; }
Parameter number(const char *name) { return {QString::fromLatin1(name), Kind::Number}; }
Parameter number(const char *name, double fallback) { return {QString::fromLatin1(name), Kind::Number, fallback}; }
Parameter integer(const char *name) { return {QString::fromLatin1(name), Kind::Integer}; }
Parameter integer(const char *name, int fallback) { return {QString::fromLatin1(name), Kind::Integer, fallback}; }
Parameter boolean(const char *name) { return {QString::fromLatin1(name), Kind::Boolean}; }
Parameter boolean(const char *name, bool fallback) { return {QString::fromLatin1(name), Kind::Boolean, fallback}; }
Parameter value(const char *name) { return {QString::fromLatin1(name), Kind::Value}; }
Parameter array(const char *name) { return {QString::fromLatin1(name), Kind::Array}; }
Parameter object(const char *name) { return {QString::fromLatin1(name), Kind::Object}; }
Parameter xml(const char *name) { return {QString::fromLatin1(name), Kind::Xml}; }

// Results as JSON: a null text is null.
QJsonValue json(const QString &s) { return Int21h::textValue(s); }
// An empty optional and one that holds a null text both end as null, so the JSON result does not
// tell them apart.
QJsonValue json(const std::optional<QString> &s) { return s ? json(*s) : QJsonValue(QJsonValue::Null); }
QJsonValue json(const QStringList &list) { return QJsonArray::fromStringList(list); }
// The indent of -1 makes Qt add no line breaks or spaces of its own, so the XML comes out as the
// document holds it.
QJsonValue json(const QDomDocument &doc) { return doc.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(doc.toString(-1)); }
// Passes a value through unchanged, so a lambda can wrap its result in json() even when the helper
// already gives JSON.
QJsonValue json(const QJsonValue &v) { return v; }

// bind picks "a" or "an" from the first letter of these words, so a new word must suit the letters
// it tests.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text: return QStringLiteral("text");
    case Kind::Number: return QStringLiteral("number");
    case Kind::Integer: return QStringLiteral("integer");
    case Kind::Boolean: return QStringLiteral("boolean");
    case Kind::Value: return QStringLiteral("value");
    case Kind::Array: return QStringLiteral("array");
    case Kind::Object: return QStringLiteral("object");
    case Kind::Xml: return QStringLiteral("XML text");
    }
    // Reached only by a value outside the enumeration; with no default case above, a compiler can
    // warn when a new Kind has no word.
    return QString();
}

// Describes a refused argument. A number is shown with its value because the value itself can be
// the reason, as when 2.5 is given for an integer; for the other types the type is enough.
QString jsonKindName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("the number ") + Int21h::jsonEncode(v, true);
    case QJsonValue::String: return QStringLiteral("a text");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

// Decides whether a given argument fits its parameter. Null passes for text, object, XML and value
// parameters, but not for numbers, integers, booleans or arrays, so those lambdas need not expect
// it.
bool accepts(Kind kind, const QJsonValue &v)
{
    switch (kind) {
    case Kind::Text: return v.isString() || v.isNull();
    case Kind::Number: return v.isDouble();
    case Kind::Integer: {
        // JSON has one number type, so wholeness and the int range are tested on the double: 3.0
        // passes, 2.5 fails because trunc gives 2, and 2147483648 fails as one too many for an
        // int. A value that is no number becomes 0.5, which is not whole either.
        const double d = v.toDouble(0.5);
        return v.isDouble() && std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0;
    }
    case Kind::Boolean: return v.isBool();
    case Kind::Value: return true;
    case Kind::Array: return v.isArray();
    case Kind::Object: return v.isObject() || v.isNull();
    case Kind::Xml:
        // Parses the text once just to learn whether it is well formed, so that Arguments::xml can
        // later parse the same text and count on success.
        return v.isNull() || (v.isString() && QDomDocument().setContent(v.toString()));
    }
    return false;
}

// The indexes in a lambda follow the parameter list beside it, so both must change together, and
// the accessor must match the Kind that bind checked. Parameters with a fallback stand last, since
// bind fills by position. Names carry their class because some, such as trim, exist in both. For
// example, Int21h.atoi called with ["12"] becomes ["12", 0] in bind and then atoi("12", 0).
QList<HelperCatalogue::Helper> buildHelpers()
{
    return {
        // Int21h: texts and tokens, numbers, encodings, JSON, random numbers.
        {"Int21h.strTokens", {text("str"), text("delimiters")}, [](const Args &a) { return json(Int21h::strTokens(a.text(0), a.text(1))); }},
        {"Int21h.trim", {text("str")}, [](const Args &a) { return json(Int21h::trim(a.text(0))); }},
        {"Int21h.safe", {value("s")}, [](const Args &a) { return json(Int21h::safe(a.value(0))); }},
        {"Int21h.safeHtmlText", {value("s")}, [](const Args &a) { return json(Int21h::safeHtmlText(a.value(0))); }},
        {"Int21h.sqlQuote", {text("str")}, [](const Args &a) { return json(Int21h::sqlQuote(a.text(0))); }},
        {"Int21h.replaceAll", {text("str"), text("toFind"), text("toReplace")},
         [](const Args &a) { return json(Int21h::replaceAll(a.text(0), a.text(1), a.text(2))); }},
        {"Int21h.isNullOrEmpty", {text("str")}, [](const Args &a) { return QJsonValue(Int21h::isNullOrEmpty(a.text(0))); }},
        {"Int21h.endsWith", {text("p_string"), text("p_end")},
         [](const Args &a) { return QJsonValue(Int21h::endsWith(a.text(0), a.text(1))); }},
        {"Int21h.Compare", {text("s1"), text("s2"), boolean("ignoreCase", false)},
         [](const Args &a) { return QJsonValue(Int21h::Compare(a.text(0), a.text(1), a.boolean(2))); }},
        {"Int21h.getClassName", {value("o")}, [](const Args &a) { return json(Int21h::getClassName(a.value(0))); }},
        {"Int21h.atoi", {text("str"), integer("defValue", 0)}, [](const Args &a) { return QJsonValue(Int21h::atoi(a.text(0), a.integer(1))); }},
        {"Int21h.atol", {text("str"), integer("defValue", 0)}, [](const Args &a) { return QJsonValue(Int21h::atol(a.text(0), a.integer(1))); }},
        {"Int21h.strEncode16", {text("str")}, [](const Args &a) { return json(Int21h::strEncode16(a.text(0))); }},
        {"Int21h.strDecode16", {text("str")}, [](const Args &a) { return json(Int21h::strDecode16(a.text(0))); }},
        {"Int21h.base64Encode", {text("str")}, [](const Args &a) { return json(Int21h::base64Encode(a.text(0))); }},
        {"Int21h.base64Decode", {text("encoded")}, [](const Args &a) { return json(Int21h::base64Decode(a.text(0))); }},
        {"Int21h.MD5", {text("str")}, [](const Args &a) { return json(Int21h::MD5(a.text(0))); }},
        {"Int21h.NewGuid", {}, [](const Args &) { return json(Int21h::NewGuid()); }},
        {"Int21h.jsonEncode", {value("obj"), boolean("trimSpace", false)},
         [](const Args &a) { return json(Int21h::jsonEncode(a.value(0), a.boolean(1))); }},
        {"Int21h.jsonDecode", {text("json")}, [](const Args &a) { return Int21h::jsonDecode(a.text(0)); }},
        {"Int21h.rnd", {number("max"), number("min", 0)}, [](const Args &a) { return QJsonValue(Int21h::rnd(a.number(0), a.number(1))); }},
        {"Int21h.RndInt", {integer("min"), integer("max")}, [](const Args &a) { return QJsonValue(Int21h::RndInt(a.integer(0), a.integer(1))); }},
        {"Int21h.lPad", {value("str"), text("pad"), integer("len")},
         [](const Args &a) { return json(Int21h::lPad(a.value(0), a.text(1), a.integer(2))); }},
        {"Int21h.VectorToArray", {array("v")}, [](const Args &a) { return QJsonValue(Int21h::VectorToArray(a.array(0))); }},
        // Int21h: the scrambled text format.
        {"Int21h.ZorSimpleCrypt", {text("mex"), text("key"), boolean("hash")},
         [](const Args &a) { return json(Int21h::ZorSimpleCrypt(a.text(0), a.text(1), a.boolean(2))); }},
        {"Int21h.ZorSimpleDeCrypt", {text("cmex"), text("key"), boolean("hash")},
         [](const Args &a) { return json(Int21h::ZorSimpleDeCrypt(a.text(0), a.text(1), a.boolean(2))); }},
        {"Int21h.ZorCrypt", {text("mex"), text("key"), boolean("hash")},
         [](const Args &a) { return json(Int21h::ZorCrypt(a.text(0), a.text(1), a.boolean(2))); }},
        {"Int21h.ZorDeCrypt", {text("cmex"), text("key"), boolean("hash")},
         [](const Args &a) { return json(Int21h::ZorDeCrypt(a.text(0), a.text(1), a.boolean(2))); }},
        {"Int21h.base64UrlEncode", {text("str")}, [](const Args &a) { return json(Int21h::base64UrlEncode(a.text(0))); }},
        {"Int21h.base64UrlDecode", {text("encoded")}, [](const Args &a) { return json(Int21h::base64UrlDecode(a.text(0))); }},
        // Int21h: formatting.
        {"Int21h.numberFormat",
         {number("number"), integer("maxDecimals", 2), boolean("forceDecimals", false), boolean("siStyle", true),
          integer("forceLength", 0), text("indentUnit", " ")},
         [](const Args &a) {
             // Only the number is required: a call with [1234.5] arrives here with 2, false, true,
             // 0 and a single space added by bind.
             return json(Int21h::numberFormat(a.number(0), a.integer(1), a.boolean(2), a.boolean(3), a.integer(4), a.text(5)));
         }},
        {"Int21h.formatDecimals", {number("num"), integer("digits")},
         [](const Args &a) { return json(Int21h().formatDecimals(a.number(0), a.integer(1))); }},
        {"Int21h.shuffle", {array("array")}, [](const Args &a) {
             // Works on a local copy, so whatever shuffle does to v, the bound arguments stay as
             // they were. The result is what shuffle returns.
             QJsonArray v = a.array(0);
             return QJsonValue(Int21h::shuffle(v));
         }},
        {"Int21h.MatriceSwapRows", {array("m"), integer("r0"), integer("r1")}, [](const Args &a) {
             // A local copy again, for the same reason as in shuffle; the column swap below
             // follows the same pattern.
             QJsonArray m = a.array(0);
             return QJsonValue(Int21h::MatriceSwapRows(m, a.integer(1), a.integer(2)));
         }},
        {"Int21h.MatriceSwapCols", {array("m"), integer("c0"), integer("c1")}, [](const Args &a) {
             QJsonArray m = a.array(0);
             return QJsonValue(Int21h::MatriceSwapCols(m, a.integer(1), a.integer(2)));
         }},
        {"Int21h.MacroReplaces", {text("str"), object("macros")},
         [](const Args &a) { return json(Int21h::MacroReplaces(a.text(0), a.object(1))); }},
        {"Int21h.MacroReplacesEx", {text("str"), object("macros")},
         [](const Args &a) { return json(Int21h::MacroReplacesEx(a.text(0), a.object(1))); }},
        {"Int21h.removeNameSpaceFromXml", {xml("xml")}, [](const Args &a) { return json(Int21h::removeNameSpaceFromXml(a.xml(0))); }},
        // Vic20.
        {"Vic20.trim", {text("s")}, [](const Args &a) { return json(Vic20::trim(a.text(0))); }},
        {"Vic20.contains", {text("s"), text("c")}, [](const Args &a) { return QJsonValue(Vic20::contains(a.text(0), a.text(1))); }},
        {"Vic20.count", {text("s"), text("c"), boolean("caseSensitive", true)},
         [](const Args &a) { return QJsonValue(Vic20::count(a.text(0), a.text(1), a.boolean(2))); }},
        {"Vic20.isEmpty", {text("s")}, [](const Args &a) { return QJsonValue(Vic20::isEmpty(a.text(0))); }},
        {"Vic20.isNumeric", {text("s")}, [](const Args &a) { return QJsonValue(Vic20::isNumeric(a.text(0))); }},
        {"Vic20.padLeft", {text("s"), integer("len"), text("c", " ")},
         [](const Args &a) { return json(Vic20::padLeft(a.text(0), a.integer(1), a.text(2))); }},
        {"Vic20.padRight", {text("s"), integer("len"), text("c", " ")},
         [](const Args &a) { return json(Vic20::padRight(a.text(0), a.integer(1), a.text(2))); }},
        {"Vic20.properCase", {text("s")}, [](const Args &a) { return json(Vic20::properCase(a.text(0))); }},
        {"Vic20.strip", {text("s")}, [](const Args &a) { return json(Vic20::strip(a.text(0))); }},
        {"Vic20.isValidEmail", {text("email")}, [](const Args &a) { return QJsonValue(Vic20::isValidEmail(a.text(0))); }},
        {"Vic20.replace", {text("s"), text("what_s"), text("with_s")},
         [](const Args &a) { return json(Vic20::replace(a.text(0), a.text(1), a.text(2))); }},
        {"Vic20.replace2", {text("s"), text("what_s"), text("with_s")},
         [](const Args &a) { return json(Vic20::replace2(a.text(0), a.text(1), a.text(2))); }},
        {"Vic20.left", {text("s"), integer("quanti")}, [](const Args &a) { return json(Vic20::left(a.text(0), a.integer(1))); }},
        {"Vic20.right", {text("s"), integer("quanti")}, [](const Args &a) { return json(Vic20::right(a.text(0), a.integer(1))); }},
        {"Vic20.mid", {text("s"), integer("start"), integer("quanti", 2147483647)},
         [](const Args &a) { return json(Vic20::mid(a.text(0), a.integer(1), a.integer(2))); }},
        {"Vic20.utf8Encode", {text("s")}, [](const Args &a) { return json(Vic20::utf8Encode(a.text(0))); }},
        {"Vic20.encodeStringXml", {text("s")}, [](const Args &a) { return json(Vic20::encodeStringXml(a.text(0))); }},
    };
}

} // namespace

// A JSON null reaches the helper as a null QString, and the json overload for texts turns a null
// result back into null.
QString HelperCatalogue::Arguments::text(int i) const
{
    const QJsonValue v = m_values.at(i);
    return v.isNull() ? QString() : v.toString();
}

// A null argument leaves the document null, which the json overload for documents gives back as
// null. The outcome of setContent is not looked at, because bind has by then refused any text that
// does not parse.
QDomDocument HelperCatalogue::Arguments::xml(int i) const
{
    QDomDocument doc;
    if (!m_values.at(i).isNull())
        doc.setContent(m_values.at(i).toString());
    return doc;
}

// Builds, for instance, "Int21h.atoi(str: text, defValue: integer = 0)". The fallback is written
// as JSON, so that a text such as a single space shows in quotes and does not vanish in the line.
QString HelperCatalogue::Helper::signature() const
{
    QStringList params;
    for (const Parameter &p : parameters) {
        QString param = p.name + QStringLiteral(": ") + kindName(p.kind);
        if (!p.fallback.isUndefined())
            param += QStringLiteral(" = ") + Int21h::jsonEncode(p.fallback, true);
        params.append(param);
    }
    return name + QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Checks and completes args in place, returning a null string on success and otherwise the message
// to show. Only arguments at the end can be left out. A null given explicitly is not replaced by
// the fallback but checked like any other value, so null for the defValue of Int21h.atoi is
// refused.
QString HelperCatalogue::Helper::bind(QJsonArray &args) const
{
    if (args.size() > parameters.size())
        return QStringLiteral("takes at most %1 arguments, not %2").arg(parameters.size()).arg(args.size());
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const Parameter &p = parameters.at(i);
        if (i >= args.size()) {
            if (p.fallback.isUndefined())
                return QStringLiteral("argument %1 (%2) is missing").arg(i + 1).arg(p.name);
            // At this point args holds exactly i values, given or already filled in, so the
            // fallback lands at its own index. Int21h.Compare with two texts gets false at index
            // 2.
            args.append(p.fallback);
        } else if (!accepts(p.kind, args.at(i))) {
            // Positions are counted from 1 for the reader: Int21h.RndInt with [1, 2.5] gives
            // "argument 2 (max) must be an integer, not the number 2.5". The X among the vowels is
            // there for "an XML text".
            return QStringLiteral("argument %1 (%2) must be %3 %4, not %5")
                .arg(i + 1)
                .arg(p.name, QStringLiteral("aeioX").contains(kindName(p.kind).at(0)) ? "an" : "a", kindName(p.kind),
                     jsonKindName(args.at(i)));
        }
    }
    return QString();
}

// The list is built on the first call and then lives until the program ends, so references to it
// and the pointers from find stay valid. Being const, it cannot be changed by callers.
const QList<HelperCatalogue::Helper> &HelperCatalogue::helpers()
{
    static const QList<Helper> all = buildHelpers();
    return all;
}

// Compares whole names with regard to case, one after the other, and gives nullptr for an unknown
// one, which the caller has to test. If two rows shared a name, the first would hide the second.
// The pointer leads into the static list, so it must not be deleted.
const HelperCatalogue::Helper *HelperCatalogue::find(const QString &name)
{
    for (const Helper &helper : helpers()) {
        if (helper.name == name)
            return &helper;
    }
    return nullptr;
}
