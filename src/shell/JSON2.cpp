#include "JSON2.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Writes one ECMAScript Number-to-String text of a finite, non-zero real at
// `out` (room for NumberTextMax units) and gives its end.
char16_t *writeFiniteNumber(char16_t *out, double value)
{
    if (value < 0) {
        *out++ = u'-';
        value = -value;
    }
    char buf[32];
    // Integers below 2^53 have the same digits in every form ECMAScript lays
    // them out in (never more than 16, so never the exponent form).
    if (value < 9007199254740992.0 && value == double(qint64(value))) {
        const char *end = std::to_chars(buf, buf + sizeof buf, qint64(value)).ptr;
        for (const char *p = buf; p < end; ++p)
            *out++ = char16_t(*p);
        return out;
    }
    // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x
    const char *end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    char digits[20];
    int k = 0;
    const char *p = buf;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits[k++] = *p;
    }
    ++p; // 'e'
    const bool negativeExponent = *p == '-';
    ++p; // its sign, always written
    int exp10 = 0;
    for (; p < end; ++p)
        exp10 = exp10 * 10 + (*p - '0');
    if (negativeExponent)
        exp10 = -exp10;
    const int n = exp10 + 1; // the decimal point's place after the first digit
    auto put = [&out](const char *from, int count) {
        for (int i = 0; i < count; ++i)
            *out++ = char16_t(from[i]);
    };
    if (k <= n && n <= 21) {
        put(digits, k);
        for (int i = k; i < n; ++i)
            *out++ = u'0';
    } else if (0 < n && n <= 21) {
        put(digits, n);
        *out++ = u'.';
        put(digits + n, k - n);
    } else if (-6 < n && n <= 0) {
        *out++ = u'0';
        *out++ = u'.';
        for (int i = n; i < 0; ++i)
            *out++ = u'0';
        put(digits, k);
    } else {
        *out++ = char16_t(digits[0]);
        if (k > 1) {
            *out++ = u'.';
            put(digits + 1, k - 1);
        }
        *out++ = u'e';
        *out++ = n - 1 >= 0 ? u'+' : u'-';
        const char *e = std::to_chars(buf, buf + sizeof buf, n - 1 >= 0 ? n - 1 : 1 - n).ptr;
        put(buf, int(e - buf));
    }
    return out;
}

// The longest text writeFiniteNumber gives: a sign, "0.00000" and 17 digits,
// or a sign, 17 digits, a point and "e-324".
constexpr qsizetype NumberTextMax = 32;

// How many of the `size` units at `at` are plain text in a JSON string: the
// place of the first control character, quotation mark or backslash, and,
// for the writer (`surrogates`), of the first surrogate (a lone one is
// written as an escape).
template <bool surrogates>
Q_ALWAYS_INLINE qsizetype plainPrefix(const char16_t *at, qsizetype size)
{
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight units at a time, the last eight overlapping the ones before: a
    // unit is plain unless it is at most 0x1F (its saturated difference
    // with 0x1F is zero), '"', '\\' or a surrogate (0xD800 to 0xDFFF).
    if (size >= 8) {
        const __m128i control = _mm_set1_epi16(0x1F);
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i backslash = _mm_set1_epi16(u'\\');
        const __m128i surrogateBits = _mm_set1_epi16(short(0xF800));
        const __m128i surrogate = _mm_set1_epi16(short(0xD800));
        for (;; i += 8) {
            if (i > size - 8)
                i = size - 8;
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + i));
            __m128i special =
                _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(units, control), _mm_setzero_si128()),
                             _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)));
            if constexpr (surrogates)
                special = _mm_or_si128(special, _mm_cmpeq_epi16(_mm_and_si128(units, surrogateBits), surrogate));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(special)))
                return i + std::countr_zero(mask) / 2;
            if (i == size - 8)
                return size;
        }
    }
#endif
    for (; i < size; ++i) {
        if (at[i] < 0x20 || at[i] == u'"' || at[i] == u'\\' || (surrogates && QChar::isSurrogate(at[i])))
            return i;
    }
    return size;
}

// The JSON.stringify text of a value, written into one UTF-16 buffer that
// grows by doubling; room is made before each piece, so the pieces are
// written through a plain pointer.
class Writer {
public:
    Writer(bool trim, qsizetype sizeHint) : m_trim(trim)
    {
        m_text.resize(qMax<qsizetype>(sizeHint, 256));
        m_at = begin();
        m_end = m_at + m_text.size();
    }

    // False when the value is nested deeper than JSON2::MaxDepth.
    bool write(const QJsonValue &v)
    {
        switch (v.type()) {
        case QJsonValue::Array: return array(v.toArray(), 0);
        case QJsonValue::Object: return object(v.toObject(), 0);
        default: scalar(v, v.type()); return true;
        }
    }

    QString take()
    {
        m_text.truncate(m_at - begin());
        return std::move(m_text);
    }

private:
    // Null, Bool, Double or String (Undefined writes as null).
    template <typename Value>
    void scalar(const Value &v, QJsonValue::Type type)
    {
        switch (type) {
        case QJsonValue::Bool:
            if (v.toBool())
                ascii("true", 4);
            else
                ascii("false", 5);
            break;
        case QJsonValue::Double: {
            const double d = v.toDouble();
            room(NumberTextMax);
            if (d == 0)
                *m_at++ = u'0';
            else if (std::isfinite(d))
                m_at = writeFiniteNumber(m_at, d);
            else
                ascii("null", 4);
            break;
        }
        case QJsonValue::String:
            string(v.toString());
            break;
        default:
            ascii("null", 4);
        }
    }

    bool array(const QJsonArray &a, int level)
    {
        if (level >= JSON2::MaxDepth)
            return false;
        if (a.isEmpty()) {
            ascii("[]", 2);
            return true;
        }
        room(1);
        *m_at++ = u'[';
        bool first = true;
        for (auto it = a.constBegin(), end = a.constEnd(); it != end; ++it) {
            if (!first) {
                room(1);
                *m_at++ = u',';
            }
            first = false;
            indent(level + 1);
            const QJsonValueConstRef e = *it;
            if (!element(e, e.type(), level + 1))
                return false;
        }
        indent(level);
        room(1);
        *m_at++ = u']';
        return true;
    }

    bool object(const QJsonObject &o, int level)
    {
        if (level >= JSON2::MaxDepth)
            return false;
        bool first = true;
        room(1);
        *m_at++ = u'{';
        for (auto it = o.constBegin(), end = o.constEnd(); it != end; ++it) {
            const QJsonValueConstRef member = *it;
            const QJsonValue::Type type = member.type();
            if (type == QJsonValue::Undefined)
                continue;
            if (!first) {
                room(1);
                *m_at++ = u',';
            }
            first = false;
            indent(level + 1);
            string(it.key());
            if (m_trim) {
                ascii(":", 1);
            } else {
                ascii(": ", 2);
            }
            if (!element(member, type, level + 1))
                return false;
        }
        if (!first)
            indent(level);
        room(1);
        *m_at++ = u'}';
        return true;
    }

    bool element(QJsonValueConstRef v, QJsonValue::Type type, int level)
    {
        switch (type) {
        case QJsonValue::Array: return array(v.toArray(), level);
        case QJsonValue::Object: return object(v.toObject(), level);
        default: scalar(v, type); return true;
        }
    }

    void string(const QString &s)
    {
        const char16_t *from = reinterpret_cast<const char16_t *>(s.constData());
        const qsizetype size = s.size();
        room(size + 2);
        *m_at++ = u'"';
        const qsizetype plain = plainPrefix<true>(from, size);
        copy(from, plain);
        if (plain < size)
            escapeFrom(from + plain, from + size);
        *m_at++ = u'"';
    }

    // Writes the characters from `at` to `end` with the escapes they need,
    // with room for their closing mark.
    void escapeFrom(const char16_t *at, const char16_t *end)
    {
        static const char hex[] = "0123456789abcdef";
        for (; at < end; ++at) {
            const char16_t u = *at;
            if (u >= 0x20 && u != u'"' && u != u'\\' && !QChar::isSurrogate(u)) {
                *m_at++ = u;
                continue;
            }
            // A pair stays as it is; a lone surrogate becomes an escape, as
            // JSON.stringify writes it, since it has no UTF-8 form.
            if (QChar::isHighSurrogate(u) && at + 1 < end && QChar::isLowSurrogate(at[1])) {
                *m_at++ = u;
                *m_at++ = *++at;
                continue;
            }
            // The escape's six units at most, and the rest of the text with its closing mark.
            room(6 + (end - at - 1) + 1);
            *m_at++ = u'\\';
            switch (u) {
            case u'"': *m_at++ = u'"'; break;
            case u'\\': *m_at++ = u'\\'; break;
            case u'\b': *m_at++ = u'b'; break;
            case u'\f': *m_at++ = u'f'; break;
            case u'\n': *m_at++ = u'n'; break;
            case u'\r': *m_at++ = u'r'; break;
            case u'\t': *m_at++ = u't'; break;
            default:
                *m_at++ = u'u';
                *m_at++ = char16_t(hex[u >> 12]);
                *m_at++ = char16_t(hex[(u >> 8) & 0xF]);
                *m_at++ = char16_t(hex[(u >> 4) & 0xF]);
                *m_at++ = char16_t(hex[u & 0xF]);
            }
        }
    }

    void indent(int level)
    {
        if (m_trim)
            return;
        const qsizetype width = qsizetype(level) * 4;
        room(width + 1);
        *m_at++ = u'\n';
        std::fill_n(m_at, width, u' ');
        m_at += width;
    }

    void ascii(const char *text, qsizetype size)
    {
        room(size);
        for (qsizetype i = 0; i < size; ++i)
            *m_at++ = char16_t(text[i]);
    }

    // Copies units that room has been made for.
    void copy(const char16_t *from, qsizetype size)
    {
        std::copy_n(from, size, m_at);
        m_at += size;
    }

    void room(qsizetype size)
    {
        if (m_end - m_at >= size)
            return;
        const qsizetype used = m_at - begin();
        m_text.resize(qMax(m_text.size() * 2, used + size));
        m_at = begin() + used;
        m_end = begin() + m_text.size();
    }

    char16_t *begin() { return reinterpret_cast<char16_t *>(m_text.data()); }

    const bool m_trim;
    QString m_text;
    char16_t *m_at;
    char16_t *m_end;
};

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
    // An object's member while the object is read: its key a view of the
    // text, or decoded when it had escapes.
    struct Member {
        QStringView key;
        QString decodedKey;
        QJsonValue value;

        QStringView keyView() const { return decodedKey.isNull() ? key : QStringView(decodedKey); }
    };
    // The keys of an object in the order of its text, an object with those
    // keys and null values, and each key's place in that object.
    struct Shape {
        QList<QString> keys;
        QJsonObject blank;
        QList<qsizetype> places;
    };
    // Shapes kept while a text is read, the oldest replaced first, and the
    // most keys a shape has.
    static constexpr size_t ShapesKept = 16;
    static constexpr qsizetype ShapeKeysMax = 64;

    bool value(QJsonValue &out, int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case u'{': return object(out, depth);
        case u'[': return array(out, depth);
        case u'"': {
            QStringView text;
            if (!string(text))
                return false;
            out = text.toString();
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
        skipSpace();
        if (take(u'}')) {
            out = QJsonObject();
            return true;
        }
        // The members wait on m_members, above those of the objects around
        // this one, until the object is complete.
        const size_t first = m_members.size();
        for (;;) {
            Member member;
            QStringView key;
            skipSpace();
            if (m_at == m_end || *m_at != u'"' || !string(key))
                return false;
            // A decoded key's text lives in m_decoded only until the next string.
            if (m_stringDecoded)
                member.decodedKey = m_decoded;
            else
                member.key = key;
            skipSpace();
            if (!take(u':'))
                return false;
            skipSpace();
            if (!value(member.value, depth + 1))
                return false;
            m_members.push_back(std::move(member));
            skipSpace();
            if (take(u'}'))
                break;
            if (!take(u','))
                return false;
        }
        out = build(first);
        m_members.resize(first);
        return true;
    }

    // The object of the members from `first` on; a repeated key: the last
    // counts. Objects of a shape seen before (the same keys in the same
    // order, as the records of a list have) start as a copy of that shape's
    // blank object and take their values in place, which spares inserting
    // and sorting key by key.
    QJsonObject build(size_t first)
    {
        const Member *members = m_members.data() + first;
        const qsizetype count = qsizetype(m_members.size() - first);
        QJsonObject o;
        if (const Shape *shape = shapeOf(members, count)) {
            o = shape->blank;
            const QJsonObject::iterator at = o.begin();
            for (qsizetype i = 0; i < count; ++i)
                at[shape->places[i]] = members[i].value;
        } else {
            for (qsizetype i = 0; i < count; ++i)
                o.insert(members[i].keyView(), members[i].value);
        }
        return o;
    }

    // The kept shape of these members, made now if it is new; null for
    // objects too large to be worth one.
    const Shape *shapeOf(const Member *members, qsizetype count)
    {
        if (count > ShapeKeysMax)
            return nullptr;
        for (const Shape &shape : m_shapes) {
            if (shape.keys.size() != count)
                continue;
            qsizetype i = 0;
            while (i < count && shape.keys[i] == members[i].keyView())
                ++i;
            if (i == count)
                return &shape;
        }
        Shape shape;
        shape.keys.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            shape.keys.append(members[i].keyView().toString());
            shape.blank.insert(shape.keys.last(), QJsonValue(QJsonValue::Null));
        }
        shape.places.reserve(count);
        for (const QString &key : shape.keys)
            shape.places.append(shape.blank.constFind(key) - shape.blank.constBegin());
        if (m_shapes.size() < ShapesKept) {
            m_shapes.push_back(std::move(shape));
            return &m_shapes.back();
        }
        Shape &replaced = m_shapes[m_nextShape];
        m_nextShape = (m_nextShape + 1) % ShapesKept;
        replaced = std::move(shape);
        return &replaced;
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

    // The text of the string at m_at: a view of the document where it has
    // no escapes, else of m_decoded (and m_stringDecoded is set).
    bool string(QStringView &out)
    {
        ++m_at; // the opening quotation mark
        const char16_t *run = m_at; // characters taken as they are
        m_at += plainPrefix<false>(m_at, m_end - m_at);
        if (m_at < m_end && *m_at == u'"') {
            out = QStringView(run, m_at - run);
            m_stringDecoded = false;
            ++m_at;
            return true;
        }
        m_decoded.clear();
        m_stringDecoded = true;
        for (;;) {
            m_at += plainPrefix<false>(m_at, m_end - m_at);
            if (m_at == m_end || *m_at < 0x20)
                return false;
            m_decoded.append(reinterpret_cast<const QChar *>(run), m_at - run);
            if (*m_at++ == u'"')
                break;
            if (!escape(m_decoded))
                return false;
            run = m_at;
        }
        out = m_decoded;
        return true;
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

        // Its characters are ASCII: narrowed into a buffer on the stack unless long.
        char local[64];
        std::string longText;
        char *ascii = local;
        const size_t length = size_t(m_at - from);
        if (length > sizeof local) {
            longText.resize(length);
            ascii = longText.data();
        }
        for (size_t i = 0; i < length; ++i)
            ascii[i] = char(from[i]);
        double value = 0;
        const auto [end, error] = std::from_chars(ascii, ascii + length, value);
        if (end != ascii + length)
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
    std::vector<Member> m_members; // the members of the objects being read
    std::vector<Shape> m_shapes;
    size_t m_nextShape = 0;
    QString m_decoded; // the last string that had escapes, decoded
    bool m_stringDecoded = false; // whether the last string read is m_decoded
};

} // namespace

QString JSON2::numberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("null");
    if (value == 0)
        return QStringLiteral("0");
    char16_t text[NumberTextMax];
    const char16_t *end = writeFiniteNumber(text, value);
    return QString(reinterpret_cast<const QChar *>(text), end - text);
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
    // The buffer starts at the size of the last text written, which for the
    // documents a run writes again and again is about the size needed.
    static thread_local qsizetype lastSize = 0;
    Writer writer(trimSpace, lastSize + lastSize / 8);
    if (!writer.write(value))
        return QString(QLatin1String(""));
    QString text = writer.take();
    lastSize = text.size();
    if (text.capacity() > 2 * text.size() + 1024)
        text.squeeze(); // a short text after a long one keeps no large buffer
    return text;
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
