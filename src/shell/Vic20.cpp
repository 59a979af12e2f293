/*
 * Stateless text helpers over QString for testing, padding, cutting, replacing and encoding. Null
 * input is largely folded into emptyText() by nonNull, so text results seldom need a null check.
 * Fixed patterns are compiled once as function statics, while caller-supplied patterns go through
 * ScriptRegExp on each call. encodeStringXml builds on utf8Encode, applying it only inside marked
 * sections.
 */
#include "Vic20.h"

#include "Int21h.h"
#include "ScriptRegExp.h"

#include <QRegularExpression>

namespace {

QString emptyText()
{
    return QString(QLatin1String(""));
}

QString nonNull(const QString &s)
{
    return s.isNull() ? emptyText() : s;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether a word boundary lies before position `i`.
bool isWordBoundary(const QString &s, qsizetype i)
{
    // Both ends of the text count as non-word, so a word at the very start or end still has a
    // boundary there.
    const bool before = i > 0 && isWordCharacter(s.at(i - 1));
    const bool after = i < s.size() && isWordCharacter(s.at(i));
    return before != after;
}

// `c` put in front or at the end, whole, until the length is at least `len`.
QString padded(const QString &s, int len, const QString &c, bool inFront)
{
    QString out = nonNull(s);
    // An empty filler would never lengthen the text, and the loop below would not end.
    if (c.isEmpty())
        return out;
    // A filler of several characters can overshoot: "5" padded in front with "ab" to length 4 goes
    // from "ab5" to "abab5".
    while (out.size() < len)
        inFront ? out.prepend(c) : out.append(c);
    return out;
}

} // namespace

QString Vic20::trim(const QString &s)
{
    return nonNull(s.trimmed());
}

bool Vic20::contains(const QString &s, const QString &c)
{
    return !s.isNull() && s.contains(c);
}

int Vic20::count(const QString &s, const QString &c, bool caseSensitive)
{
    // An empty `c` is found at any position and would not move the search on, so it counts as 0.
    if (s.isNull() || c.isEmpty())
        return 0;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int n = 0;
    // The search resumes after the whole match, so matches do not overlap: "aa" occurs once in
    // "aaa".
    for (qsizetype at = s.indexOf(c, 0, cs); at >= 0; at = s.indexOf(c, at + c.size(), cs))
        ++n;
    return n;
}

bool Vic20::isEmpty(const QString &s)
{
    return s.isEmpty();
}

bool Vic20::isNumeric(const QString &s)
{
    // Anchored, so the whole text must be a number: ".5" and "1e3" pass, "5." and "" do not.
    static const QRegularExpression numeric(
        QRegularExpression::anchoredPattern(QStringLiteral("[-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?")));
    return !s.isNull() && numeric.match(s).hasMatch();
}

QString Vic20::padLeft(const QString &s, int len, const QString &c)
{
    return padded(s, len, c, true);
}

QString Vic20::padRight(const QString &s, int len, const QString &c)
{
    return padded(s, len, c, false);
}

QString Vic20::properCase(const QString &s)
{
    QString out = nonNull(s).toLower();
    // The first sentence, a run free of . ? ; ! that begins at a word
    // boundary, can only begin at the first word character.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (!isWordCharacter(out.at(i)))
            continue;
        const qsizetype length = out.at(i).isHighSurrogate() && i + 1 < out.size() ? 2 : 1;
        out.replace(i, length, out.mid(i, length).toUpper());
        break;
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Only the first "i" standing alone is raised, since the loop stops there; one inside a
        // word such as "it" fails the second boundary test.
        if (out.at(i) == QLatin1Char('i') && isWordBoundary(out, i) && isWordBoundary(out, i + 1)) {
            out[i] = QLatin1Char('I');
            break;
        }
    }
    return out;
}

QString Vic20::strip(const QString &s)
{
    static const QRegularExpression tag(QStringLiteral("</?[^>]+>"));
    return nonNull(s).remove(tag);
}

bool Vic20::isValidEmail(const QString &email)
{
    static const QRegularExpression address(QStringLiteral("[a-zA-Z0-9._%-]+@[a-zA-Z0-9-]{2,}\\.[a-zA-Z]{2,4}"));
    return !email.isNull() && address.match(email).hasMatch();
}

QString Vic20::replace(const QString &s, const QString &what_s, const QString &with_s)
{
    // `what_s` is a pattern, not literal text: "a.c" also matches "abc". In `with_s`, "$"
    // sequences are expanded.
    const ScriptRegExp regExp(what_s);
    if (!regExp.isValid())
        return nonNull(s);
    return regExp.replaceAll(nonNull(s), nonNull(with_s));
}

QString Vic20::replace2(const QString &s, const QString &what_s, const QString &with_s)
{
    return nonNull(Int21h::replaceAll(s, what_s, with_s));
}

QString Vic20::left(const QString &s, int quanti)
{
    // QString::left returns the whole text for a negative count, so that case is caught here;
    // right does the same.
    return quanti <= 0 ? emptyText() : nonNull(s.left(quanti));
}

QString Vic20::right(const QString &s, int quanti)
{
    return quanti <= 0 ? emptyText() : nonNull(s.right(quanti));
}

QString Vic20::mid(const QString &s, int start, int quanti)
{
    // A negative start is moved to 0 without shortening the count: start -2 and count 3 on
    // "abcdef" give "abc".
    const qsizetype from = std::max(start, 0);
    if (quanti <= 0 || from >= s.size())
        return emptyText();
    return s.mid(from, quanti);
}

QString Vic20::utf8Encode(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // Characters in this range pass unchanged, "&" and "<" included. Others become decimal
        // references: a tab gives "&#9;" and "é" gives "&#233;".
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7F)
            out.append(c);
        else
            out.append(QStringLiteral("&#%1;").arg(int(c.unicode())));
    }
    return nonNull(out);
}

QString Vic20::encodeStringXml(const QString &s)
{
    static const QString opening = QStringLiteral("<![");
    static const QString closing = QStringLiteral("]]>");
    // The first piece precedes any section and is copied as it is; each later piece began with
    // "<![", which split removed. "a<![CDATA[é]]>b" gives "a" and "CDATA[é]]>b", and ends as
    // "a<![CDATA[&#233;]]>b".
    const QStringList pieces = nonNull(s).split(opening);
    QString out = pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        const qsizetype begin = piece.indexOf(QLatin1Char('['));
        // Without a second bracket this is no section, so the removed opening is put back and the
        // piece stays unencoded.
        if (begin < 0) {
            out += opening + piece;
            continue;
        }
        const qsizetype end = piece.indexOf(closing, begin + 1);
        out += QStringLiteral("<![CDATA[");
        // A section with no end in this piece is encoded to the end of the piece, and no closing
        // is added.
        if (end < 0) {
            out += utf8Encode(piece.mid(begin + 1));
        } else {
            // Only the text between the brackets is encoded; what follows the closing is copied
            // unchanged.
            out += utf8Encode(piece.mid(begin + 1, end - begin - 1)) + closing + piece.mid(end + closing.size());
        }
    }
    return out;
}
