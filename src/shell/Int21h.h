#pragma once

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;
struct QMetaObject;

// Class-wide helpers for texts and data. Texts are UTF-16 and lengths count
// code units; where texts become bytes (MD5, Base64) they are UTF-8.
class Int21h {
public:
    // --- Texts and tokens ---------------------------------------------------

    // Cuts `str` at every character of `delimiters`, dropping empty pieces.
    // A null `str` or an empty `delimiters` gives no tokens.
    static QStringList strTokens(const QString &str, const QString &delimiters);
    // Without leading and trailing white space; a null text gives "null".
    static QString trim(const QString &str);
    // "" for null/undefined; else the value's text form without the blanks
    // (space, tab, CR, LF, FF) at its ends. Numbers and booleans have their
    // ECMAScript text form, arrays and objects their compact JSON.
    static QString safe(const QJsonValue &s);
    static QString safe(const QString &s);
    static QString safe(const char *s) { return safe(QString::fromUtf8(s)); }
    // safe(s) with the typographic references &lsquo; &rsquo; &ldquo;
    // &rdquo; &quot; &hellip; &ndash; &mdash; replaced by plain characters;
    // an empty result gives " ".
    static QString safeHtmlText(const QJsonValue &s);
    // An SQL text literal: apostrophes doubled, enclosed in apostrophes; null
    // and "" give ''.
    static QString sqlQuote(const QString &str);
    // Every occurrence, left to right, without overlap; inserted text is not
    // searched again. An empty `toFind` leaves `str` unchanged.
    static QString replaceAll(const QString &str, const QString &toFind, const QString &toReplace);
    // True for null and ""; white space is not empty.
    static bool isNullOrEmpty(const QString &str) { return str.isEmpty(); }
    // Whether `p_string` ends with `p_end`; false when `p_end` is longer.
    static bool endsWith(const QString &p_string, const QString &p_end);
    // -1, 0 or 1 comparing safe(s1) with safe(s2) code unit by code unit (a
    // proper prefix first); with ignoreCase both are lower-cased by the system
    // locale's rules first.
    static int Compare(const QString &s1, const QString &s2, bool ignoreCase = false);
    // The full name of an object's class: for the system's classes their
    // package and name joined by full stops, e.g.
    // "org.quarn.actions.qs.ActionQSPushRegister"; for others the C++
    // qualified name with "::" written as ".", e.g. "platform.Stage". A class
    // outside any package gives its bare name; a null pointer gives "null".
    static QString getClassName(const QObject *o);
    // The same for a class.
    static QString getClassName(const QMetaObject &type);
    // The class of an untyped value: "null" (null or undefined), "Boolean",
    // "Number", "String", "Array" or "Object".
    static QString getClassName(const QJsonValue &o);

    // --- Numbers from text --------------------------------------------------

    // ECMAScript parseInt: leading white space, an optional sign, then decimal
    // digits, or hexadecimal ones after 0x/0X; the value wraps to 32 bits.
    // `defValue` when `str` does not start with an integer.
    static qint32 atoi(const QString &str, qint32 defValue = 0);
    // ECMAScript parseFloat: leading white space, then the longest decimal
    // number (sign, digits, fraction, exponent, or Infinity). `defValue` when
    // `str` does not start with a number.
    static double atol(const QString &str, qint32 defValue = 0);

    // --- Hexadecimal, Base64, MD5, GUID ---------------------------------------

    // Each code unit as four upper-case hex digits; null and "" give "".
    static QString strEncode16(const QString &str);
    // "0" appended until the length is a multiple of four, then each group of
    // four hex digits is one code unit; a group that is not four hex digits
    // gives U+FFFD. Null and "" give "".
    static QString strDecode16(const QString &str);
    // The bytes read as UTF-8, a leading U+FEFF kept as a character (it is
    // text here, not a byte-order mark); malformed sequences give U+FFFD.
    static QString utf8Text(const QByteArray &bytes);
    // Standard Base64 (with padding, no line breaks) of the UTF-8 bytes.
    static QString base64Encode(const QString &str);
    // The bytes read as UTF-8; nullopt when the text is not standard Base64
    // (a character outside the alphabet, white space included). Missing
    // padding is accepted.
    static std::optional<QString> base64Decode(const QString &encoded);
    // 32 upper-case hex digits of the MD5 of the UTF-8 bytes; null for a null
    // text.
    static QString MD5(const QString &str);
    // 32 upper-case hex digits: 20 random, 8 clock, 4 random.
    static QString NewGuid();

    // --- JSON, random numbers, local store, outside addresses, conversions ----

    // JSON2::stringify: indented unless trimSpace.
    static QString jsonEncode(const QJsonValue &obj, bool trimSpace = false);
    // JSON2::parse: strict; null on failure.
    static QJsonValue jsonDecode(const QString &json);
    // The text form of an untyped value: null for null and undefined, a text
    // as it is, anything else its compact JSON text.
    static QString textOf(const QJsonValue &v);
    // A text as a JSON value: null for a null text.
    static QJsonValue textValue(const QString &s);
    // ECMAScript truthiness: undefined, null, false, 0, not-a-number and ""
    // are false; arrays and objects true.
    static bool isTruthy(const QJsonValue &v);
    // ECMAScript ToInt32: truncation, then the value modulo 2^32 as a signed
    // 32-bit integer; not-a-number and the infinities give 0.
    static qint32 toInt32(double v);

    // floor(r * 100 * max) mod (max - min + 1) + min, r uniform in [0, 1) and
    // the remainder taking the dividend's sign. Note the order: max first.
    static double rnd(double max, double min = 0);
    // floor(r * 10 * max) mod (max - min + 1) + min, wrapped to 32 bits. For
    // 0 < max and min <= max the result lies in [min, max]. Note: min first.
    static qint32 RndInt(qint32 min, qint32 max);
    // safe(str), then `pad` put in front, whole, while the text is shorter
    // than `len`; never cut. An empty pad adds nothing.
    static QString lPad(const QJsonValue &str, const QString &pad, int len);

    // The value under `key` in the local store named `sharedObjectName`; null
    // when the store cannot be opened or has no such key.
    static QString getSharedObject(const QString &sharedObjectName, const QString &key);
    // Stores `value` under `key` and writes the store at once; does nothing
    // when the store cannot be opened.
    static void setSharedObject(const QString &sharedObjectName, const QString &key, const QString &value);

    // Asks the system to open `url` outside the app. The desktop has no named
    // windows, so `target` is not used. An address without a scheme and any
    // failure are ignored.
    static void navigateUrl(const QString &url, const QString &target = QString());

    // For i = 0, 1, ... every "{i}" in the text replaced by the i-th value's
    // text (a text as it is, null as "", others as in safe but untrimmed);
    // each step works on the result of the one before.
    template <typename... Values>
    static QString Format(const QString &str, const Values &...values)
    {
        return formatValues(str, QList<QJsonValue>{QJsonValue(values)...});
    }

    // A new untyped array holding the elements of any sequence whose elements
    // convert to QJsonValue, in order.
    template <typename Sequence>
    static QJsonArray VectorToArray(const Sequence &v)
    {
        QJsonArray array;
        for (const auto &element : v)
            array.append(QJsonValue(element));
        return array;
    }

    // The scrambled text format, shared with the publisher's web service.
    // Simple form: 4 upper-case hex digits of the 16-bit byte sum (with
    // `hash`), the masked UTF-8 bytes in url-safe Base64, then, when no key is
    // given, the generated key as 4 lower-case hex digits. The mask is the low
    // 8 bits of the key's byte sum. Null on any failure or checksum mismatch.
    static QString ZorSimpleCrypt(const QString &mex, const QString &key, bool hash);
    static QString ZorSimpleDeCrypt(const QString &cmex, const QString &key, bool hash);
    // Keyed form: MD5 of the plain text (with `hash`), then the masked body;
    // the key is not carried.
    static QString ZorCrypt(const QString &mex, const QString &key, bool hash);
    static QString ZorDeCrypt(const QString &cmex, const QString &key, bool hash);

    // Base64url without padding of the UTF-8 bytes; "" on failure.
    static QString base64UrlEncode(const QString &str);
    // The text whose UTF-8 bytes `encoded` holds in url-safe Base64, padding
    // repaired; "" on any failure, a null text included.
    static QString base64UrlDecode(const QString &encoded);

    // --- Number formatting, macros, arrays and XML ------------------------------

    // `number` rounded to `maxDecimals` decimals (halves upwards, as
    // ECMAScript's Math.round) and written with thousands marks: with siStyle
    // 1234567.891 gives 1.234.567,89, without it 1,234,567.89. forceDecimals
    // appends zeros up to `maxDecimals` decimals (no decimal mark at all when
    // `maxDecimals` is 0 or less). A non-zero `forceLength` puts `indentUnit`
    // in front as many times as the sign and integer part, thousands marks
    // included, are shorter than it. A number whose shortest form needs an
    // exponent (from 1e21 up, below 1e-6) keeps ECMAScript's form with the
    // decimal mark in the mantissa (1,5e+21): its one integer digit takes no
    // thousands mark and no zeros are forced, since the mantissa's decimals
    // are not the number's. NaN and the infinities give "NaN", "Infinity" and
    // "-Infinity". A number of 1e21 or more, whose text needs an exponent,
    // and one whose scaled value overflows are taken as they are, since
    // scaling them back could only change them.
    static QString numberFormat(double number, int maxDecimals = 2, bool forceDecimals = false,
                                bool siStyle = true, int forceLength = 0,
                                const QString &indentUnit = QStringLiteral(" "));
    // `num` rounded to `digits` decimals as numberFormat rounds, in its
    // shortest form with a full stop; a text with a full stop and fewer
    // decimals gets zeros up to `digits` (5.1 gives 5.10, 5 stays 5). A text
    // with an exponent stays as ECMAScript writes it (1.5e+21). The one
    // helper that belongs to an instance.
    QString formatDecimals(double num, int digits) const;
    // The elements put into a random order in place (from the last one down,
    // each changes places with one at a random index before it or itself).
    static QJsonArray &shuffle(QJsonArray &array);
    // The rows at r0 and r1 change places in place; an index outside the
    // array leaves it as it is.
    static QJsonArray &MatriceSwapRows(QJsonArray &m, int r0, int r1);
    // In every row the elements at c0 and c1 change places in place; a row
    // that is no array or lacks either index stays as it is.
    static QJsonArray &MatriceSwapCols(QJsonArray &m, int c0, int c1);
    // safe(str), then for each macro in the map's (key) order every
    // "{{name}}" and after that every "{name}" replaced by its text (a text as
    // it is, null as "", other values in their text form).
    static QString MacroReplaces(const QString &str, const QJsonObject &macros);
    // MacroReplaces, then every plural selector "[[" count ";" many ";" one
    // ";" none "]]" replaced by the trimmed text for the count (a count below
    // 0 or a missing text gives ""), the first selector first, each one in all
    // its places. A "[[" without a "]]" after it ends the expansion and stays.
    // The expansion always ends: a replacement holds no bracket, so every
    // step removes at least two "[" (a replacement cannot bring its selector
    // back).
    static QString MacroReplacesEx(const QString &str, const QJsonObject &macros);
    // The document written out with every namespace declaration in quotation
    // marks (case-insensitive "xmlns", then up to a quoted value) removed and
    // read again; a null document, or one that does not read back, gives a
    // null document.
    static QDomDocument removeNameSpaceFromXml(const QDomDocument &xml);

private:
    static QString formatValues(const QString &str, const QList<QJsonValue> &values);
    // Shared by the source files of Int21h.
    static QString emptyText();
    static QString nonNull(const QString &text);
    // The text form of a value for safe and Format (untrimmed).
    static QString textForm(const QJsonValue &v);
    static QString hex4(quint32 value, bool upper);
    static QString urlSafeBase64(const QByteArray &bytes);
    // The bytes of a standard Base64 text; nullopt when it is not Base64.
    static std::optional<QByteArray> base64Bytes(const QString &encoded);
    // Padding repair and the change back to the standard alphabet.
    static QString AdjustBase64UrlEncoded(const QString &encoded);
};
