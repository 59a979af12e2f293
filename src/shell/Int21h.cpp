/*
 * Converts between text, JSON values, numbers and encodings, with small helpers for random
 * numbers, class names, key-value stores and opening addresses. Apart from a class-to-package
 * table built on first use, the functions keep no state of their own. Null handling runs through a
 * chain: textOf gives null for a JSON null, textForm turns that into emptyText(), and safe also
 * strips blanks. Both Base64 decoders go through base64Bytes, which refuses bad input, and then
 * utf8Text. The number readers take the longest numeric prefix and fall back to a default when
 * there is none.
 */
#include "Int21h.h"

#include "JSON2.h"
#include "UIDUtil.h"

#include "platform/storage/KeyValueStore.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The package of each of the system's classes, by class name. Classes of the
// root folder, and classes that are not the system's, are in no package.
// The stored action types are the full names of their classes.
const QHash<QString, QString> &packageOfClass()
{
    // The list reads from package to classes, and the loop turns it round for lookup by class. A
    // class name belongs in one package only: insert overwrites, so a second entry would replace
    // the first.
    static const QHash<QString, QString> table = [] {
        const std::pair<const char *, QStringList> packages[] = {
            {"org.quarn.actions", {"ActionAbstract", "ActionAbstractQS"}},
            {"org.quarn.actions.qs", {"ActionQSGetConfig", "ActionQSPushRegister", "ActionQSUserRemoteInfoUpdate"}},
            {"org.quarn.app", {"FullScreenSpinner", "MainContainer"}},
            {"org.quarn.app.data", {"DataManager", "Database", "SchedulerActionOutput"}},
            {"org.quarn.app.panels.fullViewPanel", {"DefaultService", "FullViewPanel"}},
            {"org.quarn.azure.push", {"AzurePushNotification"}},
            {"org.quarn.nui", {"QuarnButton"}},
            {"org.quarn.rfile", {"RfQueueDownload", "RfSynchFileDowloader", "RfSynchFileDowloaderStream"}},
            {"org.quarn.web", {"ServiceWebCall", "StreamDownloader", "WebCall"}},
            {"org.quarn.wv",
             {"IWvBridge", "WvAbstract", "WvAbstractBridge", "WvBuiltin", "WvBuiltinBridge", "WvNative",
              "WvNativeBridge", "WvService", "WvServiceDefault"}},
            {"org.quarn.wv.webserver", {"WebServer", "WebServerConnection", "WebServerListener"}},
        };
        QHash<QString, QString> byClass;
        for (const auto &[package, classes] : packages) {
            for (const QString &name : classes)
                byClass.insert(name, QLatin1String(package));
        }
        return byClass;
    }();
    return table;
}

// Narrower than QString::trimmed: a vertical tab or a no-break space is not blank here, so safe
// keeps at the ends what trim removes.
bool isSafeBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\f';
}

// The white space that ECMAScript's parseInt and parseFloat skip.
bool isScriptWhiteSpace(QChar c)
{
    switch (c.unicode()) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0xA0: case 0xFEFF: case 0x2028: case 0x2029:
        return true;
    default:
        return c.category() == QChar::Separator_Space;
    }
}

qsizetype skipScriptWhiteSpace(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && isScriptWhiteSpace(s.at(i)))
        ++i;
    return i;
}

// ASCII digits only, unlike QChar::isDigit, so a character that passes can be narrowed to char and
// handed to std::from_chars.
bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The -1 is a signal to the callers: atoi ends its digit run there, and strDecode16 marks the
// whole group as unreadable.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}


} // namespace

// Each character of delimiters separates on its own, and empty pieces are dropped: ",a;;b" with
// the delimiters ",;" gives "a" and "b".
QStringList Int21h::strTokens(const QString &str, const QString &delimiters)
{
    QStringList tokens;
    if (str.isNull() || delimiters.isEmpty())
        return tokens;
    qsizetype from = 0;
    // Runs one step past the last character, so that the end of the text closes the final token.
    // The size test has to come before at(i), which has no character to read on that step.
    for (qsizetype i = 0; i <= str.size(); ++i) {
        if (i < str.size() && !delimiters.contains(str.at(i)))
            continue;
        if (i > from)
            tokens.append(str.sliced(from, i - from));
        from = i + 1;
    }
    return tokens;
}

// A null text comes back as the word "null", so the result cannot be tested for null afterwards;
// safe gives emptyText() instead.
QString Int21h::trim(const QString &str)
{
    if (str.isNull())
        return QStringLiteral("null");
    return str.trimmed();
}

QString Int21h::safe(const QString &s)
{
    if (s.isNull())
        return emptyText();
    qsizetype begin = 0, end = s.size();
    while (begin < end && isSafeBlank(s.at(begin)))
        ++begin;
    while (end > begin && isSafeBlank(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

QString Int21h::safe(const QJsonValue &s)
{
    return safe(textForm(s));
}

// Trims first, then replaces the listed references, matching their case; other references stay as
// they are. No replacement contains "&", so the order of the table does not matter. An empty
// result becomes a single space, so the caller gets at least one character.
QString Int21h::safeHtmlText(const QJsonValue &s)
{
    static const struct {
        QLatin1String reference;
        QLatin1String text;
    } replacements[] = {
        {QLatin1String("&lsquo;"), QLatin1String("'")},   {QLatin1String("&rsquo;"), QLatin1String("'")},
        {QLatin1String("&ldquo;"), QLatin1String("\"")},  {QLatin1String("&rdquo;"), QLatin1String("\"")},
        {QLatin1String("&quot;"), QLatin1String("\"")},   {QLatin1String("&hellip;"), QLatin1String("...")},
        {QLatin1String("&ndash;"), QLatin1String("-")},   {QLatin1String("&mdash;"), QLatin1String("-")},
    };
    QString text = safe(s);
    for (const auto &r : replacements)
        text.replace(r.reference, r.text);
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

// Doubles the inner quotes and adds the outer ones, so O'Hara becomes 'O''Hara' and callers must
// not quote again. A null text becomes a quoted empty text, not the SQL NULL.
QString Int21h::sqlQuote(const QString &str)
{
    QString quoted = str;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Int21h::replaceAll(const QString &str, const QString &toFind, const QString &toReplace)
{
    // QString::replace would match an empty search text at every position and insert the
    // replacement there.
    if (toFind.isEmpty())
        return str;
    QString out = str;
    return out.replace(toFind, toReplace);
}

bool Int21h::endsWith(const QString &p_string, const QString &p_end)
{
    return p_string.endsWith(p_end);
}

// Both sides pass through safe first, so blanks at the ends do not count and null equals an empty
// text. Case is folded by the system locale, so the result of an ignoreCase comparison can depend
// on the device's language.
int Int21h::Compare(const QString &s1, const QString &s2, bool ignoreCase)
{
    QString a = safe(s1), b = safe(s2);
    if (ignoreCase) {
        const QLocale locale = QLocale::system();
        a = locale.toLower(a);
        b = locale.toLower(b);
    }
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The name comes from the meta-object, so a class without Q_OBJECT reports its nearest base class
// that has it.
QString Int21h::getClassName(const QObject *o)
{
    if (!o)
        return QStringLiteral("null");
    return getClassName(*o->metaObject());
}

// A listed class gets its package in front, so QuarnButton gives "org.quarn.nui.QuarnButton".
// Other names come back with dots for "::". The lookup uses the dotted name, so a class inside a
// namespace would need its dotted form in the table.
QString Int21h::getClassName(const QMetaObject &type)
{
    const QString name = QString::fromLatin1(type.className()).replace(QLatin1String("::"), QLatin1String("."));
    const QString package = packageOfClass().value(name);
    return package.isEmpty() ? name : package + QLatin1Char('.') + name;
}

QString Int21h::getClassName(const QJsonValue &o)
{
    switch (o.type()) {
    case QJsonValue::Bool: return QStringLiteral("Boolean");
    case QJsonValue::Double: return QStringLiteral("Number");
    case QJsonValue::String: return QStringLiteral("String");
    case QJsonValue::Array: return QStringLiteral("Array");
    case QJsonValue::Object: return QStringLiteral("Object");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

// Reads white space, a sign, an optional 0x prefix and digits, and ignores what follows: "12px"
// gives 12 and "-0x1Fz" gives -31. A leading zero does not mean octal, so "010" gives 10. The
// default is returned only when no digit is found, which includes a bare "0x".
qint32 Int21h::atoi(const QString &str, qint32 defValue)
{
    qsizetype i = skipScriptWhiteSpace(str);
    bool negative = false;
    if (i < str.size() && (str.at(i) == QLatin1Char('+') || str.at(i) == QLatin1Char('-'))) {
        negative = str.at(i) == QLatin1Char('-');
        ++i;
    }
    // The prefix has to be skipped here because std::from_chars does not accept "0x" in its hex
    // format.
    bool hex = false;
    if (i + 1 < str.size() && str.at(i) == QLatin1Char('0')
        && (str.at(i + 1) == QLatin1Char('x') || str.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    const qsizetype start = i;
    while (i < str.size() && (hex ? hexValue(str.at(i)) >= 0 : isDigit(str.at(i))))
        ++i;
    if (i == start)
        return defValue;
    // The digits are read as the nearest real first, as the script language
    // does, so a value beyond 2^53 wraps exactly as it would there.
    const std::string digits = str.mid(start, i - start).toStdString();
    double value = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                     hex ? std::chars_format::hex : std::chars_format::fixed);
    if (res.ec == std::errc::result_out_of_range)
        return 0; // an infinite value
    return toInt32(negative ? -value : value);
}

// The decimal counterpart of atoi: it returns fractions and infinities and does not wrap.
// "1.5e2kg" gives 150, while "0x10" gives 0 because reading stops at the "x".
double Int21h::atol(const QString &str, qint32 defValue)
{
    qsizetype i = skipScriptWhiteSpace(str);
    bool negative = false;
    if (i < str.size() && (str.at(i) == QLatin1Char('+') || str.at(i) == QLatin1Char('-'))) {
        negative = str.at(i) == QLatin1Char('-');
        ++i;
    }
    if (QStringView(str).mid(i).startsWith(QLatin1String("Infinity")))
        return negative ? -INFINITY : INFINITY;

    std::string mantissa = "0"; // so that ".5" is a plain decimal
    // Counts digits found in the input, not the zero already placed in mantissa; otherwise "abc"
    // would read as 0 instead of giving the default.
    qsizetype digits = 0;
    while (i < str.size() && isDigit(str.at(i))) {
        mantissa.push_back(char(str.at(i++).unicode()));
        ++digits;
    }
    // The index of the decimal point within mantissa, leading zero included; the out-of-range test
    // at the end needs it.
    const long long point = (long long)mantissa.size();
    if (i < str.size() && str.at(i) == QLatin1Char('.')) {
        qsizetype j = i + 1;
        std::string fraction;
        while (j < str.size() && isDigit(str.at(j)))
            fraction.push_back(char(str.at(j++).unicode()));
        if (digits + qsizetype(fraction.size()) > 0)
            i = j; // "1." and ".5" are numbers, a lone "." is not
        if (!fraction.empty())
            mantissa += "." + fraction;
        digits += qsizetype(fraction.size());
    }
    if (digits == 0)
        return defValue;
    long long exponent = 0;
    if (i < str.size() && (str.at(i) == QLatin1Char('e') || str.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < str.size() && (str.at(j) == QLatin1Char('+') || str.at(j) == QLatin1Char('-')))
            expNegative = str.at(j++) == QLatin1Char('-');
        const qsizetype expStart = j;
        while (j < str.size() && isDigit(str.at(j))) {
            // The cap keeps a long run of exponent digits from overflowing the integer, and it is
            // already far beyond what a double can hold.
            exponent = std::min<long long>(exponent * 10 + (str.at(j).unicode() - '0'), 100000000);
            ++j;
        }
        if (j == expStart)
            exponent = 0; // "1e" reads as 1
        else if (expNegative)
            exponent = -exponent;
    }
    const std::string number = mantissa + "e" + std::to_string(exponent);
    double value = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow gives an infinity, underflow zero; the position of the
        // first significant digit tells them apart.
        const long long first = (long long)mantissa.find_first_of("123456789");
        // For "1e400" the mantissa is "01", so 400 + 2 - 1 = 401 is positive and gives infinity;
        // for "1e-400" the sum is -399 and gives zero. The sign is applied afterwards.
        value = exponent + point - first > 0 ? INFINITY : 0.0;
    }
    return negative ? -value : value;
}

// Writes four upper-case hex digits per UTF-16 unit, so "A" becomes "0041". A character outside
// the basic plane takes two groups, which strDecode16 joins again by restoring both units.
QString Int21h::strEncode16(const QString &str)
{
    QString out;
    out.reserve(str.size() * 4);
    for (QChar c : str)
        out.append(hex4(c.unicode(), true));
    return str.isEmpty() ? emptyText() : out;
}

QString Int21h::strDecode16(const QString &str)
{
    if (str.isEmpty())
        return emptyText();
    // A short last group is filled with zeros on the right, not the left: "004" is read as "0040"
    // and gives "@".
    QString padded = str;
    while (padded.size() % 4 != 0)
        padded.append(QLatin1Char('0'));
    QString out;
    out.reserve(padded.size() / 4);
    for (qsizetype i = 0; i < padded.size(); i += 4) {
        int unit = 0;
        // A bad digit sets unit to -1, which ends this loop and yields one replacement character
        // for the group; decoding goes on with the next group.
        for (qsizetype k = i; k < i + 4 && unit >= 0; ++k) {
            const int digit = hexValue(padded.at(k));
            unit = digit < 0 ? -1 : unit * 16 + digit;
        }
        out.append(unit < 0 ? QChar(QChar::ReplacementCharacter) : QChar(char16_t(unit)));
    }
    return out;
}

QString Int21h::utf8Text(const QByteArray &bytes)
{
    // QString::fromUtf8 drops a leading byte order mark. Text that starts with one goes through a
    // decoder told to convert it, so the mark survives as U+FEFF.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString Int21h::base64Encode(const QString &str)
{
    return QString::fromLatin1(str.toUtf8().toBase64());
}

// No value means the input was not valid Base64, which callers can tell apart from a valid
// encoding of an empty text. base64UrlDecode does not keep that difference.
std::optional<QString> Int21h::base64Decode(const QString &encoded)
{
    const auto bytes = base64Bytes(encoded);
    if (!bytes)
        return std::nullopt;
    return utf8Text(*bytes);
}

// A null text gives null, while an empty text is hashed like any other. The digest is taken over
// the UTF-8 bytes and written in upper-case hex, which matters when it is compared with one made
// elsewhere.
QString Int21h::MD5(const QString &str)
{
    if (str.isNull())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(str.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString Int21h::NewGuid()
{
    return UIDUtil::createUID().remove(QLatin1Char('-'));
}

QString Int21h::jsonEncode(const QJsonValue &obj, bool trimSpace)
{
    return JSON2::stringify(obj, trimSpace);
}

// A string comes back as it is, without JSON quotes; numbers, booleans, arrays and objects come
// back as JSON. The null result for a missing value is what textForm replaces.
QString Int21h::textOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return v.toString();
    default:
        return JSON2::stringify(v, true);
    }
}

// Keeps null and empty apart: a null text becomes a JSON null, an empty one stays a JSON string.
QJsonValue Int21h::textValue(const QString &s)
{
    return s.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(s);
}

// Follows the script language's rules: zero, not-a-number, an empty string and null are false,
// while arrays and objects are true even when empty.
bool Int21h::isTruthy(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return d != 0 && !std::isnan(d);
    }
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    default:
        return false;
    }
}

// Wraps modulo 2^32 into the signed range: 4294967297 gives 1 and 2147483648 gives -2147483648.
// The reduction comes before the cast because converting an out-of-range real to an integer is
// undefined in C++. The remainder keeps the sign of v, hence the added 2^32 for negative values.
qint32 Int21h::toInt32(double v)
{
    if (!std::isfinite(v))
        return 0;
    constexpr double two32 = 4294967296.0;
    double m = std::fmod(std::trunc(v), two32);
    if (m < 0)
        m += two32;
    return qint32(quint32(m));
}

QJsonValue Int21h::jsonDecode(const QString &json)
{
    return JSON2::parse(json);
}

double Int21h::rnd(double max, double min)
{
    const double r = QRandomGenerator::global()->generateDouble();
    // The whole part of r × 100 × max is reduced modulo max - min + 1 and shifted by min: with max
    // 10, min 1 and r 0.5, 500 leaves 0 and the result is 1.
    return std::fmod(std::floor(r * 100 * max), max - min + 1) + min;
}

qint32 Int21h::RndInt(qint32 min, qint32 max)
{
    const double r = QRandomGenerator::global()->generateDouble();
    // Computed in 64 bits, since the span of two 32-bit bounds can reach 2^32. With min 3, max 7
    // and r 0.5, the range is 5, drawn is 35 and the result is 3.
    const qint64 range = qint64(max) - qint64(min) + 1;
    if (range == 0)
        return 0; // a remainder by zero: not-a-number, which wraps to 0
    const qint64 drawn = qint64(std::floor(r * 10 * double(max)));
    return toInt32(double(drawn % range + qint64(min)));
}

// Puts whole copies of pad in front, so a pad of several characters can overshoot len: "7" padded
// with "ab" to 4 becomes "abab7". Text already long enough is not cut. An empty pad has to return
// early, as the loop would never end.
QString Int21h::lPad(const QJsonValue &str, const QString &pad, int len)
{
    QString text = safe(str);
    if (pad.isEmpty())
        return text;
    while (text.size() < len)
        text.prepend(pad);
    return text;
}

// A store that cannot be opened gives a null text here, and setSharedObject then drops the write
// without telling the caller.
QString Int21h::getSharedObject(const QString &sharedObjectName, const QString &key)
{
    const auto store = platform::KeyValueStore::open(sharedObjectName);
    return store ? store->value(key) : QString();
}

void Int21h::setSharedObject(const QString &sharedObjectName, const QString &key, const QString &value)
{
    if (auto store = platform::KeyValueStore::open(sharedObjectName))
        store->setValue(key, value);
}

void Int21h::navigateUrl(const QString &url, const QString &target)
{
    const QUrl address(url);
    // An address without a scheme, such as a relative path, is ignored silently.
    if (!address.isValid() || address.scheme().isEmpty())
        return;
    QDesktopServices::openUrl(address);
}

// Values fill "{0}", "{1}" and so on by position, at each place the marker occurs. A marker with
// no matching value stays in the text.
QString Int21h::formatValues(const QString &str, const QList<QJsonValue> &values)
{
    QString out = str;
    for (qsizetype i = 0; i < values.size(); ++i)
        out.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), textForm(values.at(i)));
    return out;
}
QString Int21h::AdjustBase64UrlEncoded(const QString &encoded)
{
    QString text = encoded;
    switch (text.size() % 4) {
    case 1: text.append(QLatin1String("=")); break;
    case 2: text.append(QLatin1String("==")); break;
    case 3: text.append(QLatin1String("=")); break;
    default: break;
    }
    // base64Bytes decodes the standard alphabet, so the two URL-safe characters must be mapped
    // back before the text gets there.
    text.replace(QLatin1Char('-'), QLatin1Char('+'));
    text.replace(QLatin1Char('_'), QLatin1Char('/'));
    return text;
}

QString Int21h::base64UrlEncode(const QString &str)
{
    return nonNull(urlSafeBase64(str.toUtf8()));
}

// Null input and undecodable input both give emptyText(), so callers cannot see a failure here;
// base64Decode reports it.
QString Int21h::base64UrlDecode(const QString &encoded)
{
    if (encoded.isNull())
        return emptyText();
    const auto bytes = base64Bytes(AdjustBase64UrlEncoded(encoded));
    if (!bytes)
        return emptyText();
    return nonNull(utf8Text(*bytes));
}

// Helpers the source files of Int21h share.

QString Int21h::emptyText()
{
    return QString(QLatin1String(""));
}

QString Int21h::nonNull(const QString &text)
{
    return text.isNull() ? emptyText() : text;
}

QString Int21h::textForm(const QJsonValue &v)
{
    return nonNull(textOf(v));
}

// The mask keeps the low 16 bits, so the result has exactly four digits: 0x1F600 gives "f600".
// strDecode16 relies on that fixed width to find the groups.
QString Int21h::hex4(quint32 value, bool upper)
{
    const QString text = QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0'));
    return upper ? text.toUpper() : text;
}

// Leaves out the trailing "=", so the single byte "A" gives "QQ"; AdjustBase64UrlEncoded puts the
// padding back before decoding.
QString Int21h::urlSafeBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> Int21h::base64Bytes(const QString &encoded)
{
    for (QChar c : encoded) {
        if (c.unicode() > 0x7F)
            return std::nullopt; // not an alphabet character; toLatin1 could map it to one
    }
    // Without the abort option Qt skips characters outside the alphabet and decodes the rest. With
    // it, even a line break inside the text makes the whole input fail.
    auto result = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}
