#include "JSON2.h"

#include "Int21h.h"

#include <QJsonArray>
#include <QJsonObject>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <vector>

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

void writeValue(QString &out, const QJsonValue &v, bool trim, int level)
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
            writeValue(out, e, trim, level + 1);
        }
        if (!trim)
            writeIndent(out, level);
        out.append(QLatin1Char(']'));
        break;
    }
    case QJsonValue::Object: {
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
            writeValue(out, it.value(), trim, level + 1);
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
}

// Builds QJsonValues straight from nlohmann's strict SAX parser.
class QJsonSax : public nlohmann::json_sax<nlohmann::json> {
public:
    QJsonValue result;

    bool null() override { return put(QJsonValue(QJsonValue::Null)); }
    bool boolean(bool v) override { return put(QJsonValue(v)); }
    bool number_integer(number_integer_t v) override { return put(QJsonValue(double(v))); }
    bool number_unsigned(number_unsigned_t v) override { return put(QJsonValue(double(v))); }
    bool number_float(number_float_t v, const string_t &) override { return put(QJsonValue(v)); }
    bool string(string_t &v) override { return put(QJsonValue(text(v))); }
    bool binary(binary_t &) override { return false; }
    bool start_object(std::size_t) override
    {
        m_stack.push_back(Frame{true, {}, {}, {}});
        return true;
    }
    bool key(string_t &v) override
    {
        m_stack.back().key = text(v);
        return true;
    }
    bool end_object() override
    {
        Frame f = std::move(m_stack.back());
        m_stack.pop_back();
        return put(QJsonValue(f.object));
    }
    bool start_array(std::size_t) override
    {
        m_stack.push_back(Frame{false, {}, {}, {}});
        return true;
    }
    bool end_array() override
    {
        Frame f = std::move(m_stack.back());
        m_stack.pop_back();
        return put(QJsonValue(f.array));
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return false;
    }

private:
    static QString text(const string_t &utf8)
    {
        return Int21h::utf8Text(QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size())));
    }

    struct Frame {
        bool isObject;
        QString key;
        QJsonObject object;
        QJsonArray array;
    };

    bool put(QJsonValue v)
    {
        if (m_stack.empty()) {
            result = std::move(v);
        } else if (m_stack.back().isObject) {
            m_stack.back().object.insert(m_stack.back().key, v); // a repeated key: the last counts
        } else {
            m_stack.back().array.append(v);
        }
        return true;
    }

    std::vector<Frame> m_stack;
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
    if (value.isUndefined())
        return QString(QLatin1String(""));
    QString out;
    writeValue(out, value, trimSpace, 0);
    return out;
}

QJsonValue JSON2::parseUtf8(const QByteArray &utf8, bool *ok)
{
    QJsonSax sax;
    bool parsed = false;
    if (utf8.startsWith("\xEF\xBB\xBF")) { // U+FEFF is no JSON white space
        if (ok)
            *ok = false;
        return QJsonValue(QJsonValue::Null);
    }
    try {
        parsed = nlohmann::json::sax_parse(utf8.constBegin(), utf8.constEnd(), &sax,
                                           nlohmann::json::input_format_t::json, true);
    } catch (...) {
        parsed = false;
    }
    if (ok)
        *ok = parsed;
    return parsed ? sax.result : QJsonValue(QJsonValue::Null);
}

QJsonValue JSON2::parse(const QString &text)
{
    if (text.isNull())
        return QJsonValue(QJsonValue::Null);
    return parseUtf8(text.toUtf8());
}
