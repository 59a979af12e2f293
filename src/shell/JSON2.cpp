#include "JSON2.h"

#include <QCborValue>
#include <QStringDecoder>

// The reader builds Qt's JSON containers in place and the writer reads them
// in place, as QJsonDocument's own reader and writer do: one element list and
// one byte block per object or array, with no temporary container for each
// string and no QString for each key. Their layout is private to the Qt this
// was built with, which the package's dependency on that Qt's ABI holds to.
#include <private/qcborvalue_p.h>
#include <private/qjson_p.h>
#include <private/qnumeric_p.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using QtCbor::ByteData;
using QtCbor::Element;

// Writes one ECMAScript Number-to-String text of a finite, non-zero real at
// `out` (room for NumberTextMax units) and gives its end.
template <typename Unit>
Unit *writeFiniteNumber(Unit *out, double value)
{
    if (value < 0) {
        *out++ = Unit('-');
        value = -value;
    }
    char buf[32];
    // Integers below 2^53 have the same digits in every form ECMAScript lays
    // them out in (never more than 16, so never the exponent form).
    if (value < 9007199254740992.0 && value == double(qint64(value))) {
        const char *end = std::to_chars(buf, buf + sizeof buf, qint64(value)).ptr;
        for (const char *p = buf; p < end; ++p)
            *out++ = Unit(*p);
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
            *out++ = Unit(from[i]);
    };
    if (k <= n && n <= 21) {
        put(digits, k);
        for (int i = k; i < n; ++i)
            *out++ = Unit('0');
    } else if (0 < n && n <= 21) {
        put(digits, n);
        *out++ = Unit('.');
        put(digits + n, k - n);
    } else if (-6 < n && n <= 0) {
        *out++ = Unit('0');
        *out++ = Unit('.');
        for (int i = n; i < 0; ++i)
            *out++ = Unit('0');
        put(digits, k);
    } else {
        *out++ = Unit(digits[0]);
        if (k > 1) {
            *out++ = Unit('.');
            put(digits + 1, k - 1);
        }
        *out++ = Unit('e');
        *out++ = n - 1 >= 0 ? Unit('+') : Unit('-');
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
// written as an escape) or, writing UTF-8 (`nonAscii`), of the first unit
// that needs more than one byte.
template <bool surrogates, bool nonAscii = false>
Q_ALWAYS_INLINE qsizetype plainPrefix(const char16_t *at, qsizetype size)
{
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight units at a time, the last eight overlapping the ones before: a
    // unit is plain unless it is at most 0x1F (its saturated difference
    // with 0x1F is zero), '"', '\\', a surrogate (0xD800 to 0xDFFF) or above
    // 0x7F (its saturated difference with 0x7F is not zero).
    if (size >= 8) {
        const __m128i control = _mm_set1_epi16(0x1F);
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i backslash = _mm_set1_epi16(u'\\');
        const __m128i surrogateBits = _mm_set1_epi16(short(0xF800));
        const __m128i surrogate = _mm_set1_epi16(short(0xD800));
        const __m128i ascii = _mm_set1_epi16(0x7F);
        for (;; i += 8) {
            if (i > size - 8)
                i = size - 8;
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + i));
            __m128i special =
                _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(units, control), _mm_setzero_si128()),
                             _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)));
            if constexpr (nonAscii)
                special = _mm_or_si128(special, _mm_xor_si128(_mm_cmpeq_epi16(_mm_subs_epu16(units, ascii),
                                                                              _mm_setzero_si128()),
                                                              _mm_set1_epi16(-1)));
            else if constexpr (surrogates)
                special = _mm_or_si128(special, _mm_cmpeq_epi16(_mm_and_si128(units, surrogateBits), surrogate));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(special)))
                return i + std::countr_zero(mask) / 2;
            if (i == size - 8)
                return size;
        }
    }
#endif
    for (; i < size; ++i) {
        if (at[i] < 0x20 || at[i] == u'"' || at[i] == u'\\' || (nonAscii && at[i] > 0x7F)
            || (surrogates && QChar::isSurrogate(at[i])))
            return i;
    }
    return size;
}

// The same on 8-bit text (ASCII or UTF-8, whose bytes above 0x7F are never
// escaped): the place of the first control character, quotation mark or
// backslash.
Q_ALWAYS_INLINE qsizetype plainPrefix(const char *at, qsizetype size)
{
    qsizetype i = 0;
#ifdef __SSE2__
    if (size >= 16) {
        const __m128i control = _mm_set1_epi8(0x1F);
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        for (;; i += 16) {
            if (i > size - 16)
                i = size - 16;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + i));
            const __m128i special =
                _mm_or_si128(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, control), _mm_setzero_si128()),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(special)))
                return i + std::countr_zero(mask);
            if (i == size - 16)
                return size;
        }
    }
#endif
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(at[i]);
        if (c < 0x20 || c == '"' || c == '\\')
            return i;
    }
    return size;
}

// The JSON.stringify text of a value, in UTF-8 (`char`) or UTF-16
// (`char16_t`). It is written into a buffer that the thread keeps from one
// text to the next, so that a text is written into memory already in use
// rather than into fresh pages a growing buffer is copied into again and
// again, and then copied once into a text of its size. Room is made before
// each piece, so the pieces are written through a plain pointer.
template <typename Unit>
class Writer {
public:
    using Text = std::conditional_t<std::is_same_v<Unit, char>, QByteArray, QString>;

    explicit Writer(bool trim) : m_trim(trim), m_buffer(buffer())
    {
        if (!m_buffer.units)
            grow(InitialUnits);
        m_at = m_buffer.units.get();
        m_end = m_at + m_buffer.size;
    }

    ~Writer()
    {
        if (m_buffer.size > KeptUnitsMax)
            m_buffer = {};
    }

    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // False when the value is nested deeper than JSON2::MaxDepth.
    bool write(const QJsonValue &v)
    {
        switch (v.type()) {
        case QJsonValue::Array:
        case QJsonValue::Object: {
            // The CBOR value shares the JSON value's container.
            const QCborValue shared = QCborValue::fromJsonValue(v);
            return container(QJsonPrivate::Value::container(shared), v.isObject(), 0);
        }
        case QJsonValue::Bool:
            word(v.toBool());
            return true;
        case QJsonValue::Double:
            number(v.toDouble());
            return true;
        case QJsonValue::String:
            utf16(v.toString());
            return true;
        default:
            ascii("null", 4);
            return true;
        }
    }

    Text take()
    {
        const qsizetype size = m_at - m_buffer.units.get();
        if constexpr (std::is_same_v<Unit, char>)
            return QByteArray(m_buffer.units.get(), size);
        else
            return QString(reinterpret_cast<const QChar *>(m_buffer.units.get()), size);
    }

private:
    bool container(const QCborContainerPrivate *d, bool isObject, int level)
    {
        if (level >= JSON2::MaxDepth)
            return false;
        if (!d || d->elements.isEmpty()) {
            ascii(isObject ? "{}" : "[]", 2);
            return true;
        }
        const Element *e = d->elements.constData();
        const qsizetype count = d->elements.size();
        for (qsizetype i = 0; i < qMin<qsizetype>(count, PrefetchAhead); ++i)
            prefetchHeader(e[i]);
        room(1);
        if (!isObject) {
            *m_at++ = Unit('[');
            for (qsizetype i = 0; i < count; ++i) {
                prefetchAhead(e, count, i, 1);
                if (i > 0) {
                    room(1);
                    *m_at++ = Unit(',');
                }
                indent(level + 1);
                if (!element(d, e[i], level + 1))
                    return false;
            }
            indent(level);
            room(1);
            *m_at++ = Unit(']');
            return true;
        }
        *m_at++ = Unit('{');
        bool first = true;
        for (qsizetype i = 0; i + 1 < count; i += 2) {
            prefetchAhead(e, count, i + 1, 2);
            // A member whose value reads as undefined is left out.
            if (!isJsonType(e[i + 1].type))
                continue;
            if (!first) {
                room(1);
                *m_at++ = Unit(',');
            }
            first = false;
            indent(level + 1);
            string(d, e[i]);
            if (m_trim)
                ascii(":", 1);
            else
                ascii(": ", 2);
            if (!element(d, e[i + 1], level + 1))
                return false;
        }
        if (!first)
            indent(level);
        room(1);
        *m_at++ = Unit('}');
        return true;
    }

    // A tree built piece by piece lies scattered in memory, where each
    // container is three blocks to fetch, one after the other: its header,
    // then its elements and its bytes. While the value at `i` is written,
    // the values some places ahead (`step` elements a place) are fetched in
    // stages, each stage on what the one before brought: far ahead their
    // headers, nearer their blocks, then the headers of the containers they
    // hold, and for the next value those containers' blocks.
    static constexpr qsizetype PrefetchAhead = 8;
    static constexpr qsizetype PrefetchChildrenMax = 32;

    static void prefetchAhead(const Element *e, qsizetype count, qsizetype i, qsizetype step)
    {
        const auto ahead = [=](qsizetype places) { return i + step * places < count ? e + i + step * places : nullptr; };
        if (const Element *x = ahead(PrefetchAhead))
            prefetchHeader(*x);
        if (const Element *x = ahead(PrefetchAhead / 2))
            prefetchBlocks(*x);
        if (const Element *x = ahead(2))
            prefetchChildren(*x, &prefetchHeader);
        if (const Element *x = ahead(1))
            prefetchChildren(*x, &prefetchBlocks);
    }

    static void prefetchHeader(const Element &e)
    {
        if (e.flags & Element::IsContainer)
            __builtin_prefetch(e.container);
    }

    static void prefetchBlocks(const Element &e)
    {
        if (e.flags & Element::IsContainer) {
            __builtin_prefetch(e.container->elements.constData());
            __builtin_prefetch(e.container->data.constData());
        }
    }

    static void prefetchChildren(const Element &e, void (*prefetch)(const Element &))
    {
        if (!(e.flags & Element::IsContainer))
            return;
        const Element *children = e.container->elements.constData();
        const qsizetype count = qMin(e.container->elements.size(), PrefetchChildrenMax);
        for (qsizetype k = 0; k < count; ++k)
            prefetch(children[k]);
    }

    // The CBOR types a JSON value reads as something other than undefined.
    static bool isJsonType(QCborValue::Type type)
    {
        switch (type) {
        case QCborValue::Integer:
        case QCborValue::Double:
        case QCborValue::True:
        case QCborValue::False:
        case QCborValue::Null:
        case QCborValue::String:
        case QCborValue::Array:
        case QCborValue::Map:
            return true;
        default:
            return false;
        }
    }

    bool element(const QCborContainerPrivate *d, const Element &e, int level)
    {
        switch (e.type) {
        case QCborValue::Integer: number(double(e.value)); return true;
        case QCborValue::Double: number(e.fpvalue()); return true;
        case QCborValue::True: word(true); return true;
        case QCborValue::False: word(false); return true;
        case QCborValue::String: string(d, e); return true;
        case QCborValue::Array:
        case QCborValue::Map:
            return container((e.flags & Element::IsContainer) ? e.container : nullptr, e.type == QCborValue::Map,
                             level);
        default: ascii("null", 4); return true; // null, and undefined in an array
        }
    }

    void word(bool value)
    {
        if (value)
            ascii("true", 4);
        else
            ascii("false", 5);
    }

    void number(double d)
    {
        room(NumberTextMax);
        if (d == 0)
            *m_at++ = Unit('0');
        else if (std::isfinite(d))
            m_at = writeFiniteNumber(m_at, d);
        else
            ascii("null", 4);
    }

    // A string element (a key not a string writes as "", as a JSON object's
    // key() reads it).
    void string(const QCborContainerPrivate *d, const Element &e)
    {
        const ByteData *b = e.type == QCborValue::String ? d->byteData(e) : nullptr;
        if (!b)
            ascii("\"\"", 2);
        else if (e.flags & Element::StringIsUtf16)
            utf16(reinterpret_cast<const char16_t *>(b->utf16()), b->len / 2);
        else if (e.flags & Element::StringIsAscii || std::is_same_v<Unit, char>)
            bytes(b->byte(), b->len); // a UTF-8 text goes out as it is
        else
            utf16(QString::fromUtf8(b->byte(), b->len));
    }

    void utf16(const QString &s) { utf16(reinterpret_cast<const char16_t *>(s.utf16()), s.size()); }

    // A string of UTF-16 units.
    void utf16(const char16_t *from, qsizetype size)
    {
        constexpr qsizetype perUnit = std::is_same_v<Unit, char> ? 3 : 1;
        room(perUnit * size + 2);
        *m_at++ = Unit('"');
        const char16_t *end = from + size;
        for (;;) {
            const qsizetype plain = plainPrefix<true, std::is_same_v<Unit, char>>(from, end - from);
            std::copy_n(from, plain, m_at);
            m_at += plain;
            from += plain;
            if (from == end)
                break;
            from = special(from, end);
        }
        *m_at++ = Unit('"');
    }

    // Writes the unit at `at`, which is not plain, and gives the place after
    // it; the text from there to `end` and its closing mark keep their room.
    const char16_t *special(const char16_t *at, const char16_t *end)
    {
        const char16_t u = *at;
        if (QChar::isHighSurrogate(u) && at + 1 < end && QChar::isLowSurrogate(at[1])) {
            // A pair stays as it is, as four bytes in UTF-8.
            if constexpr (std::is_same_v<Unit, char>) {
                const char32_t c = QChar::surrogateToUcs4(u, at[1]);
                *m_at++ = char(0xF0 | (c >> 18));
                *m_at++ = char(0x80 | ((c >> 12) & 0x3F));
                *m_at++ = char(0x80 | ((c >> 6) & 0x3F));
                *m_at++ = char(0x80 | (c & 0x3F));
            } else {
                *m_at++ = u;
                *m_at++ = at[1];
            }
            return at + 2;
        }
        if constexpr (std::is_same_v<Unit, char>) {
            if (u >= 0x80 && !QChar::isSurrogate(u)) {
                // Two or three bytes, in the room of the unit.
                if (u < 0x800) {
                    *m_at++ = char(0xC0 | (u >> 6));
                } else {
                    *m_at++ = char(0xE0 | (u >> 12));
                    *m_at++ = char(0x80 | ((u >> 6) & 0x3F));
                }
                *m_at++ = char(0x80 | (u & 0x3F));
                return at + 1;
            }
        }
        // A lone surrogate becomes an escape, as JSON.stringify writes it,
        // since it has no UTF-8 form; so do the marks and control characters.
        constexpr qsizetype perUnit = std::is_same_v<Unit, char> ? 3 : 1;
        room(6 + perUnit * (end - at - 1) + 1);
        escape(u);
        return at + 1;
    }

    // A string of ASCII, or of UTF-8 when writing UTF-8.
    void bytes(const char *from, qsizetype size)
    {
        room(size + 2);
        *m_at++ = Unit('"');
        const char *end = from + size;
        for (;;) {
            const qsizetype plain = plainPrefix(from, end - from);
            std::copy_n(from, plain, m_at);
            m_at += plain;
            from += plain;
            if (from == end)
                break;
            room(6 + (end - from - 1) + 1);
            escape(char16_t(static_cast<unsigned char>(*from++)));
        }
        *m_at++ = Unit('"');
    }

    // The escape of a mark, a control character or a lone surrogate, in room
    // made for it.
    void escape(char16_t u)
    {
        static const char hex[] = "0123456789abcdef";
        *m_at++ = Unit('\\');
        switch (u) {
        case u'"': *m_at++ = Unit('"'); break;
        case u'\\': *m_at++ = Unit('\\'); break;
        case u'\b': *m_at++ = Unit('b'); break;
        case u'\f': *m_at++ = Unit('f'); break;
        case u'\n': *m_at++ = Unit('n'); break;
        case u'\r': *m_at++ = Unit('r'); break;
        case u'\t': *m_at++ = Unit('t'); break;
        default:
            *m_at++ = Unit('u');
            *m_at++ = Unit(hex[u >> 12]);
            *m_at++ = Unit(hex[(u >> 8) & 0xF]);
            *m_at++ = Unit(hex[(u >> 4) & 0xF]);
            *m_at++ = Unit(hex[u & 0xF]);
        }
    }

    void indent(int level)
    {
        if (m_trim)
            return;
        const qsizetype width = qsizetype(level) * 4;
        room(width + 1);
        *m_at++ = Unit('\n');
        std::fill_n(m_at, width, Unit(' '));
        m_at += width;
    }

    void ascii(const char *text, qsizetype size)
    {
        room(size);
        m_at = std::copy_n(text, size, m_at);
    }

    void room(qsizetype size)
    {
        if (m_end - m_at >= size)
            return;
        const qsizetype used = m_at - m_buffer.units.get();
        grow(qMax(m_buffer.size * 2, used + size), used);
        m_at = m_buffer.units.get() + used;
        m_end = m_buffer.units.get() + m_buffer.size;
    }

    void grow(qsizetype size, qsizetype used = 0)
    {
        std::unique_ptr<Unit[]> units(new Unit[size_t(size)]);
        std::copy_n(m_buffer.units.get(), used, units.get());
        m_buffer.units = std::move(units);
        m_buffer.size = size;
    }

    struct Buffer {
        std::unique_ptr<Unit[]> units;
        qsizetype size = 0;
    };
    // The thread's buffer, kept up to KeptUnitsMax.
    static Buffer &buffer()
    {
        static thread_local Buffer kept;
        return kept;
    }
    static constexpr qsizetype InitialUnits = 4096;
    static constexpr qsizetype KeptUnitsMax = qsizetype(16) << 20;

    const bool m_trim;
    Buffer &m_buffer;
    Unit *m_at;
    Unit *m_end;
};

template <typename Unit>
typename Writer<Unit>::Text writeText(const QJsonValue &value, bool trimSpace)
{
    Writer<Unit> writer(trimSpace);
    if (value.isUndefined() || !writer.write(value)) {
        if constexpr (std::is_same_v<Unit, char>)
            return QByteArray(""); // empty, not null
        else
            return QString(QLatin1String(""));
    }
    return writer.take();
}

// The strict JSON grammar read the way ECMAScript's JSON.parse reads it, on
// UTF-16 text: escapes give code units as they are (a lone surrogate too), a
// number too large for a real is an infinity and one too small a zero, and
// anything after the value, a NUL included, is a failure. Values go straight
// into the container of the object or array that holds them; an object's
// members are put in Qt's key order once it is complete.
class Reader {
public:
    explicit Reader(QStringView text) : m_at(text.utf16()), m_end(m_at + text.size()) {}

    bool read(QJsonValue &out)
    {
        // The value is read into a one-element array, whose element it then is.
        QCborValue owner;
        QCborContainerPrivate *root = newContainer(owner, QCborValue::Array);
        skipSpace();
        if (!value(root, 0))
            return false;
        skipSpace();
        if (m_at != m_end)
            return false;
        out = QJsonPrivate::Value::fromTrustedCbor(root->valueAt(0));
        return true;
    }

private:
    // An object's members ordered as Qt keeps them: the order of their keys'
    // UTF-16 units, and of a repeated key only the last.
    struct Order {
        std::vector<std::u16string> keys; // in the order of the text
        std::vector<qsizetype> kept;      // members, by their place in the text
        std::vector<qsizetype> dropped;
    };
    // Orders kept while a text is read (the records of a list share one),
    // the oldest replaced first, and the most keys an order is kept for.
    static constexpr size_t OrdersKept = 16;
    static constexpr size_t OrderKeysMax = 64;
    // What an object or array reserves at most from the last one of its
    // depth: records of a list have about the same size.
    static constexpr qsizetype ReserveElementsMax = 256;
    static constexpr qsizetype ReserveBytesMax = 16384;

    struct Size {
        qsizetype elements = 0;
        qsizetype bytes = 0;
    };

    // A new container, owned by `owner` until it is handed to its parent.
    QCborContainerPrivate *newContainer(QCborValue &owner, QCborValue::Type type, int depth = -1)
    {
        auto *d = new QCborContainerPrivate;
        d->ref.storeRelaxed(1);
        owner = QCborContainerPrivate::makeValue(type, -1, d, QCborContainerPrivate::MoveContainer);
        if (depth >= 0 && size_t(depth) < m_lastSizes.size()) {
            const Size &last = m_lastSizes[size_t(depth)];
            d->elements.reserve(qMin(last.elements, ReserveElementsMax));
            d->data.reserve(qMin(last.bytes, ReserveBytesMax));
        }
        return d;
    }

    // Hands a complete container to its parent's elements.
    void close(QCborContainerPrivate *parent, QCborValue &owner, QCborContainerPrivate *d, QCborValue::Type type,
               int depth)
    {
        if (size_t(depth) >= m_lastSizes.size())
            m_lastSizes.resize(size_t(depth) + 1);
        m_lastSizes[size_t(depth)] = {d->elements.size(), d->data.size()};
        parent->elements.append(Element(d, type));
        QCborContainerPrivate::resetValue(owner);
    }

    bool value(QCborContainerPrivate *d, int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case u'{': return object(d, depth);
        case u'[': return array(d, depth);
        case u'"': {
            QStringView text;
            if (!string(text))
                return false;
            appendString(d, text);
            return true;
        }
        case u't': return word(u"true", QCborValue::True, d);
        case u'f': return word(u"false", QCborValue::False, d);
        case u'n': return word(u"null", QCborValue::Null, d);
        default: return number(d);
        }
    }

    bool object(QCborContainerPrivate *parent, int depth)
    {
        if (depth >= JSON2::MaxDepth)
            return false;
        ++m_at;
        skipSpace();
        if (take(u'}')) {
            parent->elements.append(Element(qint64(0), QCborValue::Map));
            return true;
        }
        QCborValue owner;
        QCborContainerPrivate *d = newContainer(owner, QCborValue::Map, depth);
        // The keys wait on m_keys, above those of the objects around this
        // one, until the object is complete; a key with escapes is decoded
        // into m_decodedKeys, whose texts stay where they are.
        const size_t first = m_keys.size();
        const size_t firstDecoded = m_decodedKeys.size();
        for (;;) {
            QStringView key;
            skipSpace();
            if (m_at == m_end || *m_at != u'"' || !string(key))
                return false;
            if (m_stringDecoded) {
                m_decodedKeys.push_back(m_decoded);
                key = m_decodedKeys.back();
            }
            m_keys.push_back(key);
            appendString(d, key);
            skipSpace();
            if (!take(u':'))
                return false;
            skipSpace();
            if (!value(d, depth + 1))
                return false;
            skipSpace();
            if (take(u'}'))
                break;
            if (!take(u','))
                return false;
        }
        order(d, first);
        m_keys.resize(first);
        m_decodedKeys.resize(firstDecoded);
        close(parent, owner, d, QCborValue::Map, depth);
        return true;
    }

    // Puts the members of `d`, whose keys are m_keys from `first` on, in
    // Qt's order. Keys written in that order already (as this shell and Qt
    // write them) cost one comparison each; the others are ordered once per
    // sequence of keys.
    void order(QCborContainerPrivate *d, size_t first)
    {
        const QStringView *keys = m_keys.data() + first;
        const size_t count = m_keys.size() - first;
        size_t i = 1;
        while (i < count && units(keys[i - 1]) < units(keys[i]))
            ++i;
        if (i >= count)
            return;
        const Order &order = orderOf(keys, count);
        QList<Element> &elements = d->elements;
        QList<Element> ordered;
        ordered.reserve(qsizetype(order.kept.size()) * 2);
        for (const qsizetype member : order.kept) {
            ordered.append(elements[2 * member]);
            ordered.append(elements[2 * member + 1]);
        }
        for (const qsizetype member : order.dropped) {
            release(d, elements[2 * member]);
            release(d, elements[2 * member + 1]);
        }
        elements.swap(ordered);
    }

    const Order &orderOf(const QStringView *keys, size_t count)
    {
        for (const Order &order : m_orders) {
            if (order.keys.size() != count)
                continue;
            size_t i = 0;
            while (i < count && units(keys[i]) == std::u16string_view(order.keys[i]))
                ++i;
            if (i == count)
                return order;
        }
        Order order;
        std::vector<qsizetype> members(count);
        std::iota(members.begin(), members.end(), 0);
        std::stable_sort(members.begin(), members.end(),
                         [keys](qsizetype a, qsizetype b) { return units(keys[a]) < units(keys[b]); });
        for (size_t i = 0; i < count; ++i) {
            const bool replaced = i + 1 < count && units(keys[members[i]]) == units(keys[members[i + 1]]);
            (replaced ? order.dropped : order.kept).push_back(members[i]);
        }
        if (count > OrderKeysMax) {
            m_unkept = std::move(order);
            return m_unkept;
        }
        order.keys.reserve(count);
        for (size_t k = 0; k < count; ++k)
            order.keys.emplace_back(units(keys[k]));
        if (m_orders.size() < OrdersKept) {
            m_orders.push_back(std::move(order));
            return m_orders.back();
        }
        Order &replaced = m_orders[m_nextOrder];
        m_nextOrder = (m_nextOrder + 1) % OrdersKept;
        replaced = std::move(order);
        return replaced;
    }

    // Gives up an element that a later member of the same key replaced.
    static void release(QCborContainerPrivate *d, const Element &e)
    {
        if (e.flags & Element::IsContainer) {
            // The value's destructor frees the container.
            const QCborValue released =
                QCborContainerPrivate::makeValue(e.type, -1, e.container, QCborContainerPrivate::MoveContainer);
        } else if (const ByteData *b = d->byteData(e)) {
            d->usedData -= b->len + qsizetype(sizeof(ByteData));
        }
    }

    static std::u16string_view units(QStringView s) { return {s.utf16(), size_t(s.size())}; }

    bool array(QCborContainerPrivate *parent, int depth)
    {
        if (depth >= JSON2::MaxDepth)
            return false;
        ++m_at;
        skipSpace();
        if (take(u']')) {
            parent->elements.append(Element(qint64(0), QCborValue::Array));
            return true;
        }
        QCborValue owner;
        QCborContainerPrivate *d = newContainer(owner, QCborValue::Array, depth);
        for (;;) {
            skipSpace();
            if (!value(d, depth + 1))
                return false;
            skipSpace();
            if (take(u']'))
                break;
            if (!take(u','))
                return false;
        }
        close(parent, owner, d, QCborValue::Array, depth);
        return true;
    }

    // Appends a string as Qt stores one: ASCII in its bytes, anything else in
    // UTF-16.
    static void appendString(QCborContainerPrivate *d, QStringView s)
    {
        if (!QtPrivate::isAscii(s)) {
            d->appendByteData(reinterpret_cast<const char *>(s.utf16()), s.size() * 2, QCborValue::String,
                              Element::StringIsUtf16);
            return;
        }
        const qptrdiff offset = d->addByteData(nullptr, s.size());
        char *to = d->data.data() + offset + sizeof(ByteData);
        const char16_t *from = s.utf16();
        qsizetype i = 0;
#ifdef __SSE2__
        for (; i + 16 <= s.size(); i += 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_packus_epi16(low, high));
        }
#endif
        for (; i < s.size(); ++i)
            to[i] = char(from[i]);
        d->elements.append(Element(offset, QCborValue::String, Element::HasByteData | Element::StringIsAscii));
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

    bool number(QCborContainerPrivate *d)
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
        // Kept as a JSON value keeps a real: an integer when it is one,
        // within the 53 bits that a real holds exactly.
        qint64 integer;
        if (convertDoubleTo<qint64>(value, &integer, false))
            d->elements.append(Element(integer, QCborValue::Integer));
        else
            d->elements.append(Element(std::bit_cast<qint64>(value), QCborValue::Double));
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

    bool word(std::u16string_view w, QCborValue::Type type, QCborContainerPrivate *d)
    {
        if (size_t(m_end - m_at) < w.size() || std::u16string_view(m_at, w.size()) != w)
            return false;
        m_at += w.size();
        d->elements.append(Element(qint64(0), type));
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
    std::vector<QStringView> m_keys; // the keys of the objects being read
    std::vector<QString> m_decodedKeys;
    std::vector<Order> m_orders;
    size_t m_nextOrder = 0;
    Order m_unkept; // the order of an object with too many keys to keep it
    std::vector<Size> m_lastSizes; // the last container's size at each depth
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

QByteArray JSON2::stringifyUtf8(const QJsonValue &value, bool trimSpace)
{
    engine(); // chosen at the first stringify, this one too
    return writeText<char>(value, trimSpace);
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
    static const Engine native{&writeText<char16_t>, &readText};
    if (!s_instance)
        s_instance = &native;
    return *s_instance;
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
