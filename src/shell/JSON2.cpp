#include "JSON2.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

void writeString(QString &out, const QString &s)
{
    static const char hex[] = "0123456789abcdef";
    out.append(QLatin1Char('"'));
    const QChar *data = s.constData();
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = data[i].unicode();
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        out.append(data + plainFrom, i - plainFrom); // the run of characters written as they are
        plainFrom = i + 1;
        switch (u) {
        case '"': out.append(QLatin1String("\\\"")); break;
        case '\\': out.append(QLatin1String("\\\\")); break;
        case '\b': out.append(QLatin1String("\\b")); break;
        case '\f': out.append(QLatin1String("\\f")); break;
        case '\n': out.append(QLatin1String("\\n")); break;
        case '\r': out.append(QLatin1String("\\r")); break;
        case '\t': out.append(QLatin1String("\\t")); break;
        default:
            out.append(QLatin1String("\\u00"));
            out.append(QLatin1Char(hex[u >> 4]));
            out.append(QLatin1Char(hex[u & 0xF]));
        }
    }
    out.append(data + plainFrom, s.size() - plainFrom);
    out.append(QLatin1Char('"'));
}

void writeIndent(QString &out, int level)
{
    out.append(QLatin1Char('\n'));
    out.resize(out.size() + level * 4, QLatin1Char(' '));
}

// False when the value is nested deeper than JSON2::MaxDepth.
bool writeValue(QString &out, const QJsonValue &v, bool trim, int level)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append(QLatin1String("null"));
        break;
    case QJsonValue::Bool:
        out.append(v.toBool() ? QLatin1String("true") : QLatin1String("false"));
        break;
    case QJsonValue::Double:
        out.append(JSON2::numberText(v.toDouble()));
        break;
    case QJsonValue::String:
        writeString(out, v.toString());
        break;
    case QJsonValue::Array: {
        if (level >= JSON2::MaxDepth)
            return false;
        const QJsonArray a = v.toArray();
        if (a.isEmpty()) {
            out.append(QLatin1String("[]"));
            break;
        }
        out.append(QLatin1Char('['));
        bool first = true;
        for (const QJsonValue &e : a) {
            if (!first)
                out.append(QLatin1Char(','));
            first = false;
            if (!trim)
                writeIndent(out, level + 1);
            if (!writeValue(out, e, trim, level + 1))
                return false;
        }
        if (!trim)
            writeIndent(out, level);
        out.append(QLatin1Char(']'));
        break;
    }
    case QJsonValue::Object: {
        if (level >= JSON2::MaxDepth)
            return false;
        const QJsonObject o = v.toObject();
        bool first = true;
        out.append(QLatin1Char('{'));
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.value().isUndefined())
                continue;
            if (!first)
                out.append(QLatin1Char(','));
            first = false;
            if (!trim)
                writeIndent(out, level + 1);
            writeString(out, it.key());
            out.append(trim ? QLatin1String(":") : QLatin1String(": "));
            if (!writeValue(out, it.value(), trim, level + 1))
                return false;
        }
        if (first) {
            out.append(QLatin1Char('}'));
            break;
        }
        if (!trim)
            writeIndent(out, level);
        out.append(QLatin1Char('}'));
        break;
    }
    }
    return true;
}

// The strict JSON grammar read the way ECMAScript's JSON.parse reads it, on
// UTF-16 text: escapes give code units as they are (a lone surrogate too), a
// number too large for a real is an infinity and one too small a zero, and
// anything after the value, a NUL included, is a failure.
class Reader {
public:
    explicit Reader(QStringView text) : m_at(text.utf16()), m_end(m_at + text.size()) {}

    bool read(QJsonValue &out)
    {
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        return m_at == m_end;
    }

private:
    bool value(QJsonValue &out, int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case u'{': return object(out, depth);
        case u'[': return array(out, depth);
        case u'"': {
            QString s;
            if (!string(s))
                return false;
            out = s;
            return true;
        }
        case u't': return word(u"true", QJsonValue(true), out);
        case u'f': return word(u"false", QJsonValue(false), out);
        case u'n': return word(u"null", QJsonValue(QJsonValue::Null), out);
        default: return number(out);
        }
    }

    bool object(QJsonValue &out, int depth)
    {
        if (depth >= JSON2::MaxDepth)
            return false;
        ++m_at;
        QJsonObject o;
        skipSpace();
        if (take(u'}')) {
            out = o;
            return true;
        }
        for (;;) {
            QString key;
            QJsonValue member;
            skipSpace();
            if (m_at == m_end || *m_at != u'"' || !string(key))
                return false;
            skipSpace();
            if (!take(u':'))
                return false;
            skipSpace();
            if (!value(member, depth + 1))
                return false;
            o.insert(key, member); // a repeated key: the last counts
            skipSpace();
            if (take(u'}'))
                break;
            if (!take(u','))
                return false;
        }
        out = o;
        return true;
    }

    bool array(QJsonValue &out, int depth)
    {
        if (depth >= JSON2::MaxDepth)
            return false;
        ++m_at;
        QJsonArray a;
        skipSpace();
        if (take(u']')) {
            out = a;
            return true;
        }
        for (;;) {
            QJsonValue element;
            skipSpace();
            if (!value(element, depth + 1))
                return false;
            a.append(element);
            skipSpace();
            if (take(u']'))
                break;
            if (!take(u','))
                return false;
        }
        out = a;
        return true;
    }

    bool string(QString &out)
    {
        ++m_at; // the opening quotation mark
        const char16_t *run = m_at; // characters taken as they are
        for (;;) {
            if (m_at == m_end)
                return false;
            const char16_t c = *m_at;
            if (c == u'"' || c == u'\\') {
                out.append(reinterpret_cast<const QChar *>(run), m_at - run);
                ++m_at;
                if (c == u'"')
                    return true;
                if (!escape(out))
                    return false;
                run = m_at;
            } else if (c < 0x20) {
                return false;
            } else {
                ++m_at;
            }
        }
    }

    bool escape(QString &out)
    {
        if (m_at == m_end)
            return false;
        const char16_t c = *m_at++;
        switch (c) {
        case u'"': out.append(u'"'); return true;
        case u'\\': out.append(u'\\'); return true;
        case u'/': out.append(u'/'); return true;
        case u'b': out.append(u'\b'); return true;
        case u'f': out.append(u'\f'); return true;
        case u'n': out.append(u'\n'); return true;
        case u'r': out.append(u'\r'); return true;
        case u't': out.append(u'\t'); return true;
        case u'u': break;
        default: return false;
        }
        if (m_end - m_at < 4)
            return false;
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(*m_at++);
            if (digit < 0)
                return false;
            unit = char16_t(unit << 4 | digit);
        }
        out.append(QChar(unit));
        return true;
    }

    bool number(QJsonValue &out)
    {
        const char16_t *from = m_at;
        take(u'-');
        const char16_t *intFrom = m_at;
        if (take(u'0')) {
            // no further digits: JSON has no leading zeros
        } else if (!digits()) {
            return false;
        }
        const char16_t *intEnd = m_at;
        const char16_t *fracFrom = m_at;
        if (take(u'.')) {
            fracFrom = m_at;
            if (!digits())
                return false;
        }
        const char16_t *fracEnd = m_at;
        if (take(u'e') || take(u'E')) {
            if (!take(u'+'))
                take(u'-');
            if (!digits())
                return false;
        }

        std::string ascii;
        ascii.reserve(size_t(m_at - from));
        for (const char16_t *p = from; p < m_at; ++p)
            ascii.push_back(char(*p));
        double value = 0;
        const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        if (end != ascii.data() + ascii.size())
            return false;
        if (error == std::errc::result_out_of_range)
            value = beyondRange(from, intFrom, intEnd, fracFrom, fracEnd);
        else if (error != std::errc())
            return false;
        out = value;
        return true;
    }

    // A number whose real is out of range: an infinity when its first
    // significant digit lies at or above the units, else a zero; its sign kept.
    double beyondRange(const char16_t *from, const char16_t *intFrom, const char16_t *intEnd,
                       const char16_t *fracFrom, const char16_t *fracEnd) const
    {
        const bool negative = *from == u'-';
        qint64 lead; // power of ten of the first significant digit, before the exponent
        if (!(intEnd - intFrom == 1 && *intFrom == u'0')) {
            lead = intEnd - intFrom - 1;
        } else {
            const char16_t *p = fracFrom;
            while (p < fracEnd && *p == u'0')
                ++p;
            lead = -(p - fracFrom) - 1;
        }
        qint64 exponent = 0;
        const char16_t *p = fracEnd;
        if (p < m_at) {
            ++p; // e or E
            const bool down = *p == u'-';
            if (*p == u'+' || *p == u'-')
                ++p;
            for (; p < m_at; ++p)
                exponent = qMin<qint64>(exponent * 10 + (*p - u'0'), qint64(1) << 40);
            if (down)
                exponent = -exponent;
        }
        const double magnitude = lead + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }

    bool digits()
    {
        const char16_t *from = m_at;
        while (m_at < m_end && *m_at >= u'0' && *m_at <= u'9')
            ++m_at;
        return m_at > from;
    }

    bool word(std::u16string_view w, const QJsonValue &v, QJsonValue &out)
    {
        if (size_t(m_end - m_at) < w.size() || std::u16string_view(m_at, w.size()) != w)
            return false;
        m_at += w.size();
        out = v;
        return true;
    }

    bool take(char16_t c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == u' ' || *m_at == u'\t' || *m_at == u'\n' || *m_at == u'\r'))
            ++m_at;
    }

    static int hexDigit(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    const char16_t *m_at;
    const char16_t *m_end;
};

} // namespace

QString JSON2::numberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("null");
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const auto e = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i) {
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    }
    const int exp10 = std::stoi(sci.substr(e + 1));
    const int k = int(digits.size());
    const int n = exp10 + 1;
    std::string out = value < 0 ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits + std::string(size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(size_t(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += "e";
        out += (n - 1 >= 0) ? "+" : "-";
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString JSON2::stringify(const QJsonValue &value, bool trimSpace)
{
    return engine().stringify(value, trimSpace);
}

QJsonValue JSON2::parse(const QString &text, bool *ok)
{
    return engine().parse(text, ok);
}

const JSON2::Engine *JSON2::JsonInstance()
{
    return s_instance;
}

QString JSON2::JsonType()
{
    return s_instance ? QStringLiteral("native") : QStringLiteral("");
}

const JSON2::Engine &JSON2::engine()
{
    // The platform's standard engine is always there: the writer and reader
    // of this file.
    static const Engine native{&writeText, &readText};
    if (!s_instance)
        s_instance = &native;
    return *s_instance;
}

QString JSON2::writeText(const QJsonValue &value, bool trimSpace)
{
    if (value.isUndefined())
        return QString(QLatin1String(""));
    QString out;
    if (!writeValue(out, value, trimSpace, 0))
        return QString(QLatin1String(""));
    return out;
}

QJsonValue JSON2::parseUtf8(const QByteArray &utf8, bool *ok)
{
    // A leading U+FEFF is kept as a character: it is no JSON white space.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        if (ok)
            *ok = false;
        return QJsonValue(QJsonValue::Null);
    }
    return parse(text, ok);
}

QJsonValue JSON2::readText(const QString &text, bool *ok)
{
    QJsonValue value;
    const bool parsed = !text.isNull() && Reader(text).read(value);
    if (ok)
        *ok = parsed;
    return parsed ? value : QJsonValue(QJsonValue::Null);
}
