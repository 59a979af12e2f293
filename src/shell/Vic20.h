#pragma once

#include <QString>

// The kit's class-wide string helpers. Texts are UTF-16 and lengths and
// positions count code units. A null text is accepted everywhere and reads as
// "" unless said otherwise.
class Vic20 {
public:
    // Without leading and trailing white space: the characters QChar::isSpace
    // calls white space (Unicode's White_Space: tab, line feed, vertical tab,
    // form feed, carriage return, space, U+0085, no-break space, the other
    // space separators, U+2028 and U+2029), as for Int21h::trim. Null gives "".
    static QString trim(const QString &s);
    // Whether `c` occurs in `s`; false for a null `s`, true for an empty `c`.
    static bool contains(const QString &s, const QString &c);
    // The occurrences of `c` in `s` that do not overlap; 0 for a null `s` and
    // for an empty `c`.
    static int count(const QString &s, const QString &c, bool caseSensitive = true);
    // True for null and "".
    static bool isEmpty(const QString &s);
    // Whether the whole text is an optional sign, digits (possibly none), an
    // optional full stop, at least one digit and an optional exponent (e or E,
    // an optional sign, at least one digit). ASCII digits only; null is false.
    static bool isNumeric(const QString &s);
    // `c` put in front (padLeft) or at the end (padRight), whole, until the
    // length is at least `len`. Note the order: length before the pad text.
    // An empty `c` leaves the text as it is.
    static QString padLeft(const QString &s, int len, const QString &c = QStringLiteral(" "));
    static QString padRight(const QString &s, int len, const QString &c = QStringLiteral(" "));
    // The text in lower case, its first word character in upper case and the
    // first word that is the single letter i written I. Word characters are
    // the letters, digits and underscore of any script, so an accented first
    // letter is capitalised too.
    static QString properCase(const QString &s);
    // Every tag ("<", an optional "/", one or more characters other than ">",
    // ">") removed; a tag may span lines.
    static QString strip(const QString &s);
    // Whether the text holds, anywhere, an address of the form
    // [A-Za-z0-9._%-]+ "@" [A-Za-z0-9-]{2,} "." [A-Za-z]{2,4}.
    static bool isValidEmail(const QString &email);
    // Every match of the regular expression `what_s` replaced by `with_s`, as
    // ECMAScript's s.replace(new RegExp(what_s, "g"), with_s) does; see
    // ScriptRegExp for the pattern and replacement syntax. An invalid pattern
    // gives `s` unchanged; a null `with_s` reads as "".
    static QString replace(const QString &s, const QString &what_s, const QString &with_s);
    // Every occurrence of the text `what_s` replaced by `with_s`
    // (Int21h::replaceAll).
    static QString replace2(const QString &s, const QString &what_s, const QString &with_s);
    // The first / last `quanti` characters; all of them when the text is
    // shorter, "" for a `quanti` of 0 or less.
    static QString left(const QString &s, int quanti);
    static QString right(const QString &s, int quanti);
    // Up to `quanti` characters from position `start`; a negative `start` or
    // `quanti` counts as 0.
    static QString mid(const QString &s, int start, int quanti = 2147483647);
    // Characters U+0020 to U+007F kept; every other code unit written as
    // "&#" decimal ";", one reference per UTF-16 code unit (so a character
    // outside the BMP gives two). No UTF-8 bytes are made.
    static QString utf8Encode(const QString &s);
    // The content of every CDATA section passed through utf8Encode; the text
    // outside the sections stays. The text is cut at every "<!["; in each
    // later piece the content runs from its first "[" to its first "]]>" and
    // the piece is rebuilt as "<![CDATA[" content "]]>" rest. A section
    // without "]]>" is encoded to the end of its piece (the next "<![" or the
    // end of the text) and stays unclosed; a later "]]>" in the same piece
    // stays as it is; a piece without "[" is no section and stays as it is.
    static QString encodeStringXml(const QString &s);
};
