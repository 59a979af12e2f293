#pragma once

#include <QRegularExpression>
#include <QString>

// An ECMAScript regular expression (no flags, the u flag off, Annex B
// included) run by QRegularExpression, and ECMAScript's global replace.
//
// Accepted pattern syntax: alternatives; groups (...), (?:...), (?=...),
// (?!...), (?<=...), (?<!...) and (?<name>...) with names of ASCII letters,
// digits and underscores; quantifiers * + ? {n} {n,} {n,m} and their lazy
// forms; classes with ranges, [] (matches nothing) and [^] (matches any
// character); the escapes \d \D \w \W \s \S \b \B \t \n \v \f \r \0 \cX \xHH
// \uHHHH, back references \1..\99 and \k<name>, legacy octal escapes and
// identity escapes (\e is "e"); a "{", "}" or "]" that opens no quantifier
// or class stands for itself. The pattern is translated into PCRE2 so that
// ".", "$" (end of text only), \s and \S (ECMAScript's white space and line
// terminators), \v, [] and [^], and back references to groups that have not
// taken part (they match the empty text) keep their ECMAScript meaning.
//
// What remains different: matching goes by code point, so a character
// outside the BMP is one character for "." and for classes, a lone surrogate
// escape is refused and a text holding a lone surrogate is not matched at
// all; \S inside a class is PCRE's (ASCII white space); a lookbehind must
// have a bounded length; other ECMAScript syntax errors that PCRE2 accepts
// are refused only where listed above.
class ScriptRegExp {
public:
    explicit ScriptRegExp(const QString &pattern);

    // False for a pattern that is not valid ECMAScript or cannot be run.
    bool isValid() const { return m_valid; }
    // Every match replaced, as s.replace(/pattern/g, replacement) does: an
    // empty match moves the search on by one character. In the replacement,
    // $$ is "$", $& the match, $` the text before it, $' the text after it,
    // $1..$99 a group (two digits when that group exists, else one) and
    // $<name> a named group (when the pattern has named groups); any other
    // "$" stays as written. An invalid pattern gives `s` unchanged.
    QString replaceAll(const QString &s, const QString &replacement) const;

private:
    QString substitution(const QRegularExpressionMatch &match, const QString &s, const QString &replacement) const;

    QRegularExpression m_regExp;
    bool m_valid = false;
    bool m_hasNames = false;
};
