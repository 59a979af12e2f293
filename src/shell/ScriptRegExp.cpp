/*
 * Runs ECMAScript regular expressions on Qt's PCRE2 engine by rewriting the pattern first. The
 * constructor passes the source through Translation, which reads it once from left to right and
 * writes each construct in a form PCRE2 matches the same way, or refuses it; the result is then
 * compiled and checked. replaceAll() walks the matches and has substitution() expand the `$` forms
 * for each one. The translation adds no capturing groups, so group numbers in the pattern, the
 * match and the replacement agree.
 */
#include "ScriptRegExp.h"

#include <optional>

namespace {

// ECMAScript's white space and line terminators, as the body of a class.
const QLatin1String kSpaceSet("\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}"
                              "\\x{202f}\\x{205f}\\x{3000}\\x{feff}");

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isOctalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('7');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Names are limited to ASCII letters, digits and underscore, with no digit first. ECMAScript also
// allows others, such as `$`; a pattern using them is refused.
bool isGroupNameCharacter(QChar c, bool first)
{
    return isAsciiLetter(c) || c == QLatin1Char('_') || (!first && isAsciiDigit(c));
}

// The value of `count` hexadecimal digits at `at`, or -1.
int hexDigits(const QString &s, qsizetype at, int count)
{
    // Too few characters left counts as no number, so callers can treat a cut-off escape like a
    // malformed one. "1f" gives 1 * 16 + 15 = 31.
    if (at + count > s.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(s.at(i).toLower());
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

QString codePoint(char32_t c)
{
    // The braced hexadecimal form is literal inside and outside a class, so a character written
    // this way cannot act as a metacharacter: "." becomes `\x{2e}`.
    return QStringLiteral("\\x{%1}").arg(quint32(c), 0, 16);
}

// Translates an ECMAScript pattern into PCRE2, or gives nullopt when it is
// not a valid ECMAScript pattern (or one this translation refuses).
class Translation {
public:
    explicit Translation(const QString &source) : m_src(source) { countGroups(); }

    bool hasNames() const { return !m_names.isEmpty(); }

    std::optional<QString> run()
    {
        // atom() and classAtom() each move m_at forward by at least one when they succeed, so the
        // loop ends. It is meant for one call per object, as position and output are not reset. An
        // open class is refused here; an unclosed group is left for the engine to reject.
        while (m_at < m_src.size()) {
            if (!(m_inClass ? classAtom() : atom()))
                return std::nullopt;
        }
        if (m_inClass)
            return std::nullopt;
        return m_out;
    }

private:
    // The capturing groups and their names, found before translating since a
    // back reference may come before its group.
    void countGroups()
    {
        // Parentheses count only when they are unescaped and outside a class.
        // `(a)(?:b)(?<y>c)[(]\(` gives two groups and the name y. Lookbehinds also start with
        // `(?<`, so the character after it has to be tested.
        bool inClass = false;
        for (qsizetype i = 0; i < m_src.size(); ++i) {
            const QChar c = m_src.at(i);
            if (c == QLatin1Char('\\')) {
                ++i;
            } else if (inClass) {
                inClass = c != QLatin1Char(']');
            } else if (c == QLatin1Char('[')) {
                inClass = true;
            } else if (c == QLatin1Char('(')) {
                if (m_src.mid(i + 1, 1) != QLatin1String("?")) {
                    ++m_groups;
                } else if (m_src.mid(i + 2, 1) == QLatin1String("<") && m_src.mid(i + 3, 1) != QLatin1String("=")
                           && m_src.mid(i + 3, 1) != QLatin1String("!")) {
                    ++m_groups;
                    const qsizetype end = m_src.indexOf(QLatin1Char('>'), i + 3);
                    if (end > 0)
                        m_names.append(m_src.mid(i + 3, end - i - 3));
                }
            }
        }
    }

    QChar peek(qsizetype ahead = 0) const
    {
        // Past the end this is a null character, which equals none of the characters tested for,
        // so callers need no bounds check of their own.
        return m_at + ahead < m_src.size() ? m_src.at(m_at + ahead) : QChar();
    }

    // A valid braced quantifier at m_at: its length, or 0.
    qsizetype bracedQuantifier() const
    {
        // Accepts `{2}`, `{2,}` and `{2,5}`, with lengths 3, 4 and 5. `{,5}` and `{a}` give 0, and
        // atom() then writes the brace as a literal.
        qsizetype i = m_at + 1;
        const qsizetype minStart = i;
        while (i < m_src.size() && isAsciiDigit(m_src.at(i)))
            ++i;
        if (i == minStart)
            return 0;
        if (i < m_src.size() && m_src.at(i) == QLatin1Char(',')) {
            ++i;
            while (i < m_src.size() && isAsciiDigit(m_src.at(i)))
                ++i;
        }
        return i < m_src.size() && m_src.at(i) == QLatin1Char('}') ? i + 1 - m_at : 0;
    }

    bool atQuantifier() const
    {
        const QChar c = peek();
        return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('?')
            || (c == QLatin1Char('{') && bracedQuantifier() > 0);
    }

    // A quantifier, its lazy mark, and the refusal of a second quantifier
    // ("a**", and PCRE's possessive "a*+", are errors in ECMAScript).
    bool quantifier()
    {
        const qsizetype length = peek() == QLatin1Char('{') ? bracedQuantifier() : 1;
        m_out += m_src.mid(m_at, length);
        m_at += length;
        if (peek() == QLatin1Char('?')) {
            m_out += QLatin1Char('?');
            ++m_at;
        }
        // "a+?" passes, as the mark has been consumed by now; in "a**" the second star is still
        // ahead and makes this false.
        return !atQuantifier();
    }

    bool atom()
    {
        const QChar c = peek();
        // Tested before the switch, so a `{` that gets there is not a quantifier and is escaped.
        if (atQuantifier())
            return quantifier();
        ++m_at;
        switch (c.unicode()) {
        case '\\': return escape();
        // PCRE2's own dot would leave out the newline alone, while ECMAScript's stops at four line
        // terminators.
        case '.': m_out += QLatin1String("[^\\n\\r\\x{2028}\\x{2029}]"); return true;
        // PCRE2's `$` also matches before a final newline; `\z` matches at the very end of the
        // text alone.
        case '$': m_out += QLatin1String("\\z"); return true;
        case '{': m_out += QLatin1String("\\{"); return true;
        case '}': m_out += QLatin1String("\\}"); return true;
        case ']': m_out += QLatin1String("\\]"); return true;
        case '[': return openClass();
        case '(': return openGroup();
        default: m_out += c; return true;
        }
    }

    bool openClass()
    {
        // PCRE2 would take a "]" in first place as a member of the class. In ECMAScript `[]`
        // matches nothing, hence a lookahead that always fails, and `[^]` matches any character,
        // line ends included.
        if (peek() == QLatin1Char(']')) {
            ++m_at;
            m_out += QLatin1String("(?!)");
        } else if (peek() == QLatin1Char('^') && peek(1) == QLatin1Char(']')) {
            m_at += 2;
            m_out += QLatin1String("[\\s\\S]");
        } else {
            m_out += QLatin1Char('[');
            if (peek() == QLatin1Char('^')) {
                m_out += QLatin1Char('^');
                ++m_at;
            }
            m_inClass = true;
            m_afterClassEscape = false;
        }
        return true;
    }

    bool openGroup()
    {
        m_out += QLatin1Char('(');
        // The "?" after the parenthesis has to be consumed in this method, or the main loop would
        // read it as a quantifier. Kinds other than `?:`, lookarounds and named groups are
        // refused, so PCRE2 extensions such as `(?i)` or `(?>` do not get through.
        if (peek() != QLatin1Char('?'))
            return true;
        const QChar kind = peek(1);
        if (kind == QLatin1Char(':') || kind == QLatin1Char('=') || kind == QLatin1Char('!')) {
            m_out += m_src.mid(m_at, 2);
            m_at += 2;
            return true;
        }
        if (kind != QLatin1Char('<'))
            return false;
        if (peek(2) == QLatin1Char('=') || peek(2) == QLatin1Char('!')) {
            m_out += m_src.mid(m_at, 3);
            m_at += 3;
            return true;
        }
        m_at += 2;
        const QString name = groupName();
        if (name.isEmpty())
            return false;
        m_out += QStringLiteral("?<%1>").arg(name);
        return true;
    }

    // A group name and its closing ">" at m_at; "" when there is none.
    QString groupName()
    {
        qsizetype i = m_at;
        while (i < m_src.size() && isGroupNameCharacter(m_src.at(i), i == m_at))
            ++i;
        // On failure m_at stays where it was; on success it moves past the ">".
        if (i == m_at || i >= m_src.size() || m_src.at(i) != QLatin1Char('>'))
            return QString();
        const QString name = m_src.mid(m_at, i - m_at);
        m_at = i + 1;
        return name;
    }

    bool classAtom()
    {
        const QChar c = peek();
        ++m_at;
        // The flag is taken and cleared at once, so it affects just the atom right after a class
        // escape. In `[\w-z]` the hyphen follows `\w` and is written `\-`; in `[a-z]` it stays a
        // range.
        const bool afterClassEscape = m_afterClassEscape;
        m_afterClassEscape = false;
        switch (c.unicode()) {
        case ']':
            m_out += c;
            m_inClass = false;
            return true;
        case '\\':
            return escape();
        case '[':
            m_out += QLatin1String("\\["); // PCRE would read [: as a POSIX class
            return true;
        case '-': {
            // Next to a class escape a hyphen is itself in ECMAScript; PCRE2
            // refuses such a range instead.
            const bool escapeNext = peek() == QLatin1Char('\\') && QStringLiteral("dDwWsS").contains(peek(1));
            m_out += afterClassEscape || escapeNext ? QLatin1String("\\-") : QLatin1String("-");
            return true;
        }
        default:
            m_out += c;
            return true;
        }
    }

    bool escape()
    {
        // Both readers call this with m_at just after the backslash.
        if (m_at >= m_src.size())
            return false; // a "\" at the end
        const QChar c = m_src.at(m_at++);
        switch (c.unicode()) {
        case 'd': case 'D': case 'w': case 'W':
            m_out += QLatin1Char('\\') + c;
            m_afterClassEscape = m_inClass;
            return true;
        case 's':
            // Inside a class the set's members join those already there; outside they need
            // brackets of their own.
            m_out += m_inClass ? QString(kSpaceSet) : QStringLiteral("[%1]").arg(kSpaceSet);
            m_afterClassEscape = m_inClass;
            return true;
        case 'S':
            // A negated set cannot be nested in a class, so there the engine's own `\S` is used.
            m_out += m_inClass ? QStringLiteral("\\S") : QStringLiteral("[^%1]").arg(kSpaceSet);
            m_afterClassEscape = m_inClass;
            return true;
        case 'b':
            // In a class this is the backspace character, elsewhere a word boundary.
            m_out += m_inClass ? codePoint(0x08) : QStringLiteral("\\b");
            return true;
        case 'B':
            // PCRE2 refuses `\B` inside a class, where ECMAScript reads it as the letter.
            m_out += m_inClass ? QStringLiteral("B") : QStringLiteral("\\B");
            return true;
        case 't': m_out += codePoint(0x09); return true;
        case 'n': m_out += codePoint(0x0A); return true;
        case 'v': m_out += codePoint(0x0B); return true;
        case 'f': m_out += codePoint(0x0C); return true;
        case 'r': m_out += codePoint(0x0D); return true;
        case 'c': {
            const QChar letter = peek();
            if (isAsciiLetter(letter) || (m_inClass && (isAsciiDigit(letter) || letter == QLatin1Char('_')))) {
                ++m_at;
                // The low five bits give the control character: `\cA` is 65 % 32 = 1, and `\ca` is
                // 97 % 32 = 1 too.
                m_out += codePoint(letter.unicode() % 32);
            } else {
                m_out += QLatin1String("\\\\c"); // a backslash, then the c itself
            }
            return true;
        }
        case 'x': {
            const int value = hexDigits(m_src, m_at, 2);
            if (value < 0) {
                // Without two hexadecimal digits the "x" stands for itself, and what follows is
                // read as ordinary pattern text.
                m_out += QLatin1Char('x');
            } else {
                m_at += 2;
                m_out += codePoint(char32_t(value));
            }
            return true;
        }
        case 'u': return unicodeEscape();
        case 'k': return namedReference();
        default:
            break;
        }
        // Digits are sorted out before the identity escape, since they can be references or octal
        // codes. The identity escape writes hexadecimal, so `\.` stays a literal dot and a letter
        // such as `\Q` does not reach PCRE2 as an escape of its own. A surrogate is copied as it
        // is, so that it still joins its other half.
        if (isAsciiDigit(c))
            return decimalEscape(c);
        // An identity escape: the character itself.
        m_out += c.isSurrogate() ? QString(c) : codePoint(c.unicode());
        return true;
    }

    bool unicodeEscape()
    {
        const int unit = hexDigits(m_src, m_at, 4);
        if (unit < 0) {
            m_out += QLatin1Char('u');
            return true;
        }
        m_at += 4;
        if (!QChar::isSurrogate(char32_t(unit))) {
            m_out += codePoint(char32_t(unit));
            return true;
        }
        // A pair of escapes is the character they encode; a lone one cannot
        // be matched by code point and is refused.
        const int low = peek() == QLatin1Char('\\') && peek(1) == QLatin1Char('u') ? hexDigits(m_src, m_at + 2, 4) : -1;
        if (!QChar::isHighSurrogate(char32_t(unit)) || low < 0 || !QChar::isLowSurrogate(char32_t(low)))
            return false;
        m_at += 6;
        m_out += codePoint(QChar::surrogateToUcs4(char16_t(unit), char16_t(low)));
        return true;
    }

    bool namedReference()
    {
        // With no named group anywhere in the pattern `\k` is just the letter k. Once there is
        // one, it has to be a well-formed reference to a known name, outside a class.
        if (!hasNames()) {
            m_out += QLatin1Char('k');
            return true;
        }
        if (m_inClass || peek() != QLatin1Char('<'))
            return false;
        ++m_at;
        const QString name = groupName();
        if (name.isEmpty() || !m_names.contains(name))
            return false;
        // A group that has not taken part matches the empty text.
        m_out += QStringLiteral("(?(<%1>)\\k<%1>)").arg(name);
        return true;
    }

    bool decimalEscape(QChar first)
    {
        // The caller has already consumed the first digit, so the number starts one place back.
        const qsizetype start = m_at - 1;
        qsizetype end = m_at;
        while (end < m_src.size() && isAsciiDigit(m_src.at(end)))
            ++end;
        // Nine digits at most keep the value within an int.
        const int number = m_src.mid(start, std::min<qsizetype>(end - start, 9)).toInt();
        // The group count decides between the two readings: `\12` is a reference when there are at
        // least 12 groups, otherwise octal 1 * 8 + 2 = 10, a line feed. The conditional written
        // below lets a reference to a group that has not taken part match the empty text.
        if (!m_inClass && first != QLatin1Char('0') && number <= m_groups) {
            m_at = end;
            m_out += QStringLiteral("(?(%1)\\g{%1})").arg(number);
            return true;
        }
        if (!isOctalDigit(first)) {
            m_out += first; // \8 and \9 are the digits themselves
            return true;
        }
        // A legacy octal escape: up to three digits, at most 0377.
        int value = first.unicode() - '0';
        // A first digit above 3 allows just one more, keeping the value within 0377. `\377` is
        // 255, while `\400` is `\40`, a space, followed by the character "0".
        const int maxDigits = value <= 3 ? 3 : 2;
        for (int digits = 1; digits < maxDigits && isOctalDigit(peek()); ++digits)
            value = value * 8 + (m_src.at(m_at++).unicode() - '0');
        m_out += codePoint(char32_t(value));
        return true;
    }

    const QString m_src;
    // The next unread position in m_src.
    qsizetype m_at = 0;
    QString m_out;
    bool m_inClass = false;
    // The class atom just read was a set such as `\d`, so a hyphen after it cannot start a range.
    bool m_afterClassEscape = false;
    int m_groups = 0;
    QStringList m_names;
};

} // namespace

ScriptRegExp::ScriptRegExp(const QString &pattern)
{
    Translation translation(pattern);
    const std::optional<QString> translated = translation.run();
    if (!translated)
        return;
    m_regExp.setPattern(*translated);
    // The engine has the last word: "(a" passes the translation but fails here.
    m_valid = m_regExp.isValid();
    m_hasNames = translation.hasNames();
}

QString ScriptRegExp::replaceAll(const QString &s, const QString &replacement) const
{
    if (!m_valid)
        return s;
    QString out;
    // `copied` is the end of the text already written out, `from` the place where the next search
    // starts. They differ only after an empty match, where the search steps on but the character
    // stepped over is still to be copied. An empty pattern with replacement "-" turns "ab" into
    // "-a-b-"; the last dash needs the search at from == s.size().
    qsizetype copied = 0, from = 0;
    for (bool first = true; from <= s.size(); first = false) {
        // The first search checks that the text is valid UTF-16; checking it
        // again on every later search would make a long text quadratic.
        const QRegularExpressionMatch match = m_regExp.match(
            s, from, QRegularExpression::NormalMatch,
            first ? QRegularExpression::NoMatchOption : QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!match.hasMatch())
            break;
        out += QStringView(s).mid(copied, match.capturedStart() - copied);
        out += substitution(match, s, replacement);
        copied = from = match.capturedEnd();
        if (match.capturedLength() == 0) // step over the character, a whole surrogate pair at once
            from += from + 1 < s.size() && s.at(from).isHighSurrogate() && s.at(from + 1).isLowSurrogate() ? 2 : 1;
    }
    out += QStringView(s).mid(copied);
    return out;
}

QString ScriptRegExp::substitution(const QRegularExpressionMatch &match, const QString &s,
                                   const QString &replacement) const
{
    // Named groups are included in this count, so `$1` can refer to one of them.
    const int groups = m_regExp.captureCount();
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        const QChar next = i + 1 < replacement.size() ? replacement.at(i + 1) : QChar();
        // A "$" at the end of the replacement is literal.
        if (c != QLatin1Char('$') || next.isNull()) {
            out += c;
            continue;
        }
        if (next == QLatin1Char('$')) {
            out += QLatin1Char('$');
            ++i;
        } else if (next == QLatin1Char('&')) {
            out += match.captured(0);
            ++i;
        } else if (next == QLatin1Char('`')) {
            out += QStringView(s).left(match.capturedStart());
            ++i;
        } else if (next == QLatin1Char('\'')) {
            out += QStringView(s).mid(match.capturedEnd());
            ++i;
        } else if (isAsciiDigit(next)) {
            const QChar second = i + 2 < replacement.size() ? replacement.at(i + 2) : QChar();
            const int one = next.unicode() - '0';
            // Two digits are preferred when such a group exists. With one group `$12` is group 1
            // followed by "2", with twelve it is group 12. `$01` is group 1, while `$0` matches
            // neither case and stays as written.
            const int two = isAsciiDigit(second) ? one * 10 + (second.unicode() - '0') : 0;
            if (two >= 1 && two <= groups) {
                out += match.captured(two);
                i += 2;
            } else if (one >= 1 && one <= groups) {
                out += match.captured(one);
                i += 1;
            } else {
                // Just the "$" is written; the digits after it follow in the next rounds.
                out += c;
            }
        } else if (next == QLatin1Char('<') && m_hasNames) {
            const qsizetype close = replacement.indexOf(QLatin1Char('>'), i + 2);
            // Without a closing ">" the "$" is literal and the rest is read on as plain text.
            if (close < 0) {
                out += c;
                continue;
            }
            const QString name = replacement.mid(i + 2, close - i - 2);
            if (!name.isEmpty())
                out += match.captured(name);
            // The whole `$<name>` is consumed even when it yields nothing, as with an empty or
            // unknown name.
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}
