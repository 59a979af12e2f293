// The formatting helpers of Int21h: numbers, macros, arrays and XML.
#include "Int21h.h"

#include "JSON2.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace {

// ECMAScript's Math.round: the nearest whole number, halves upwards, the
// sign of zero kept (-0.4 gives -0).
double scriptRound(double x)
{
    if (!std::isfinite(x))
        return x;
    double r = std::floor(x);
    // Halves go up, not away from zero: -2.5 has the floor -3 and a fraction of 0.5, so it gives
    // -2, while 2.5 gives 3.
    if (x - r >= 0.5) // exact: the fraction of a real is representable
        r += 1;
    return r == 0 ? std::copysign(0.0, x) : r;
}

// ECMAScript's String(number), NaN and the infinities included.
QString scriptNumberText(double value)
{
    // NaN and the infinities must be caught before the last line, since JSON2::numberText writes
    // them as "null". It also writes a negative zero as "0", so the sign kept by scriptRound does
    // not reach the text.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return JSON2::numberText(value);
}

// The number rounded to `decimals` decimals, as its text: Math.round of the
// scaled number, scaled back, as a script computes it; past 2^52 / 10^d the
// scaled value has no fraction left, yet scaling back still cuts the
// decimals. A number whose own text needs an exponent (from 1e21 up) is
// taken as it is, since scaling back could only move it (1e21 would come
// back as 999999999999999900000); so is one that cannot be scaled at all.
QString roundedText(double number, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = scale * number;
    const bool rounds = std::isfinite(scaled) && std::fabs(number) < 1e21;
    return scriptNumberText(rounds ? scriptRound(scaled) / scale : number);
}

bool isFiniteText(const QString &t)
{
    return !t.endsWith(QLatin1String("NaN")) && !t.endsWith(QLatin1String("Infinity"));
}

// The integer digits with `mark` between groups of three from the right.
QString grouped(const QString &digits, QChar mark)
{
    QString out;
    for (qsizetype end = digits.size(); end > 0; end -= 3) {
        const qsizetype begin = std::max<qsizetype>(end - 3, 0);
        out.prepend(digits.mid(begin, end - begin));
        // A mark is put in only while digits remain to the left: "1234567" becomes "1,234,567",
        // but "123" gets none.
        if (begin > 0)
            out.prepend(mark);
    }
    return out;
}

} // namespace

QString Int21h::numberFormat(double number, int maxDecimals, bool forceDecimals, bool siStyle, int forceLength,
                             const QString &indentUnit)
{
    const QString t = roundedText(number, maxDecimals);
    if (!isFiniteText(t))
        return t;
    // The sign comes off before grouping, where it would count as a digit and turn -123456 into
    // "-,123,456".
    const bool negative = t.startsWith(QLatin1Char('-'));
    const QString body = negative ? t.mid(1) : t;
    // An exponent appears from 1e21 up and for non-zero results below 1e-6. It is set aside here,
    // so that it is neither grouped nor padded, and put back at the end.
    const qsizetype e = body.indexOf(QLatin1Char('e'));
    const QString mantissa = e < 0 ? body : body.left(e);
    const qsizetype p = mantissa.indexOf(QLatin1Char('.'));
    QString decimals = p < 0 ? emptyText() : mantissa.mid(p + 1);
    if (forceDecimals && e < 0) {
        while (decimals.size() < maxDecimals)
            decimals.append(QLatin1Char('0'));
    }
    const QChar decimalMark = siStyle ? QLatin1Char(',') : QLatin1Char('.');
    const QChar thousandsMark = siStyle ? QLatin1Char('.') : QLatin1Char(',');
    const QString integerPart = (negative ? QStringLiteral("-") : emptyText())
        + grouped(p < 0 ? mantissa : mantissa.left(p), thousandsMark);
    QString out;
    // The length covers the integer part alone, with its sign and marks: "-1,234" with a length of
    // 8 gets two indent units in front. A longer integer part is never cut.
    if (forceLength != 0) {
        for (qsizetype n = forceLength - integerPart.size(); n > 0; --n)
            out += indentUnit;
    }
    out += integerPart;
    if (!decimals.isEmpty())
        out += decimalMark + decimals;
    if (e >= 0)
        out += body.mid(e);
    return out;
}

QString Int21h::formatDecimals(double num, int digits) const
{
    QString t = roundedText(num, digits);
    const qsizetype p = t.indexOf(QLatin1Char('.'));
    // Only a text that already has a point is padded: at 3 digits, 2.5 gives "2.500" but 2 stays
    // "2".
    if (p < 0 || t.contains(QLatin1Char('e')))
        return t;
    while (t.size() - p - 1 < digits)
        t.append(QLatin1Char('0'));
    return t;
}

QJsonArray &Int21h::shuffle(QJsonArray &array)
{
    for (qsizetype i = array.size(); i > 1;) {
        // The random factor is below 1, so j lies in 0 to i - 1. It may be the last open place
        // itself, which leaves that element where it is.
        const qsizetype j = qsizetype(std::floor(QRandomGenerator::global()->generateDouble() * double(i)));
        --i;
        const QJsonValue held = array.at(j);
        array[j] = array.at(i);
        array[i] = held;
    }
    return array;
}

QJsonArray &Int21h::MatriceSwapRows(QJsonArray &m, int r0, int r1)
{
    if (r0 < 0 || r1 < 0 || r0 >= m.size() || r1 >= m.size())
        return m;
    const QJsonValue held = m.at(r0);
    m[r0] = m.at(r1);
    m[r1] = held;
    return m;
}

QJsonArray &Int21h::MatriceSwapCols(QJsonArray &m, int c0, int c1)
{
    for (qsizetype r = 0; r < m.size(); ++r) {
        QJsonArray row = m.at(r).toArray();
        if (!m.at(r).isArray() || c0 < 0 || c1 < 0 || c0 >= row.size() || c1 >= row.size())
            continue;
        // The row is a copy, so it has to be stored back. Swapping columns is swapping two
        // elements of that row; rows that are too short or no arrays stay as they were.
        m[r] = MatriceSwapRows(row, c0, c1);
    }
    return m;
}

QString Int21h::MacroReplaces(const QString &str, const QJsonObject &macros)
{
    QString out = safe(str);
    for (auto it = macros.begin(); it != macros.end(); ++it) {
        QString text = textOf(it.value());
        if (text.isNull())
            text = emptyText();
        // The double braces go first, or the single form would match inside them and leave a pair
        // of braces around the value. Keys are applied one after another, so a value holding a
        // later key's macro is expanded too.
        out = replaceAll(out, QStringLiteral("{{%1}}").arg(it.key()), text);
        out = replaceAll(out, QStringLiteral("{%1}").arg(it.key()), text);
    }
    return out;
}

QString Int21h::MacroReplacesEx(const QString &str, const QJsonObject &macros)
{
    static const QString open = QStringLiteral("[["), close = QStringLiteral("]]");
    QString out = MacroReplaces(str, macros);
    for (qsizetype begin = out.indexOf(open); begin >= 0; begin = out.indexOf(open)) {
        const qsizetype end = out.indexOf(close, begin + open.size());
        // An unclosed selector ends the work and stays in the text; going on would find the same
        // place again.
        if (end < 0)
            break;
        const QString selector = out.mid(begin, end + close.size() - begin);
        const QStringList tokens = strTokens(selector, QStringLiteral("[];"));
        const qint32 n = atoi(tokens.value(0));
        // The forms stand in the order many, one, none: for the tokens 1, items, item, nothing the
        // count 1 picks "item", 0 picks "nothing" and 2 or more "items". A negative count or an
        // absent form gives an empty text.
        const qsizetype pick = n == 0 ? 3 : n == 1 ? 2 : 1;
        const QString replacement = n < 0 || pick >= tokens.size() ? emptyText() : trim(tokens.at(pick));
        out = replaceAll(out, selector, replacement);
    }
    return out;
}

QDomDocument Int21h::removeNameSpaceFromXml(const QDomDocument &xml)
{
    if (xml.isNull())
        return QDomDocument();
    static const QRegularExpression declaration(QStringLiteral("xmlns[^\"]*\"[^\"]*\""),
                                                QRegularExpression::CaseInsensitiveOption);
    QDomDocument out;
    // Only the declarations go; prefixes in element and attribute names stay. Text that no longer
    // parses gives a null document, as a null input does.
    if (!out.setContent(xml.toString(-1).remove(declaration)))
        return QDomDocument();
    return out;
}
