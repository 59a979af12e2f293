#include "Int21h.h"

#include "JSON2.h"
#include "UIDUtil.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {
bool isSafeBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\f';
}
// The scrambling mask of a key: the low 8 bits of its UTF-8 byte sum.
quint8 zorMask(const QString &key)
{
    quint32 sum = 0;
    for (char b : key.toUtf8())
        sum += static_cast<quint8>(b);
    return static_cast<quint8>(sum & 0xFF);
}

QString hex4(quint32 value, bool upper)
{
    const QString text = QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0'));
    return upper ? text.toUpper() : text;
}

QString urlSafeBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString nonNull(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Masks `bytes` in place; returns the 16-bit sum of the unmasked bytes.
quint32 maskBytes(QByteArray &bytes, quint8 mask, bool summingBefore)
{
    quint32 sum = 0;
    for (char &c : bytes) {
        const quint8 before = static_cast<quint8>(c);
        const quint8 after = before ^ mask;
        sum += summingBefore ? before : after;
        c = static_cast<char>(after);
    }
    return sum & 0xFFFF;
}
} // namespace

QStringList Int21h::strTokens(const QString &str, const QString &delimiters)
{
    QStringList tokens;
    if (str.isNull() || delimiters.isEmpty())
        return tokens;
    QString piece;
    for (QChar c : str) {
        if (delimiters.contains(c)) {
            if (!piece.isEmpty())
                tokens.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        tokens.append(piece);
    return tokens;
}

QString Int21h::trim(const QString &str)
{
    if (str.isNull())
        return QStringLiteral("null");
    return str.trimmed();
}

QString Int21h::safe(const QString &s)
{
    if (s.isNull())
        return QString(QLatin1String(""));
    qsizetype begin = 0, end = s.size();
    while (begin < end && isSafeBlank(s.at(begin)))
        ++begin;
    while (end > begin && isSafeBlank(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

QString Int21h::safe(const QJsonValue &s)
{
    switch (s.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString(QLatin1String(""));
    case QJsonValue::String:
        return safe(s.toString());
    case QJsonValue::Bool:
    case QJsonValue::Double:
        return JSON2::stringify(s, true);
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    return safe(JSON2::stringify(s, true));
}

QString Int21h::replaceAll(const QString &str, const QString &toFind, const QString &toReplace)
{
    if (toFind.isEmpty())
        return str;
    QString out = str;
    return out.replace(toFind, toReplace);
}

QString Int21h::base64Encode(const QString &str)
{
    return QString::fromLatin1(str.toUtf8().toBase64());
}

std::optional<QString> Int21h::base64Decode(const QString &encoded)
{
    auto result = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return QString::fromUtf8(*result);
}

QString Int21h::MD5(const QString &str)
{
    if (str.isNull())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(str.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString Int21h::NewGuid()
{
    return UIDUtil::createUID().remove(QLatin1Char('-'));
}

QString Int21h::jsonEncode(const QJsonValue &obj, bool trimSpace)
{
    return JSON2::stringify(obj, trimSpace);
}

QJsonValue Int21h::jsonDecode(const QString &json)
{
    return JSON2::parse(json);
}

QString Int21h::AdjustBase64UrlEncoded(const QString &encoded)
{
    QString text = encoded;
    switch (text.size() % 4) {
    case 1: text.append(QLatin1String("=")); break;
    case 2: text.append(QLatin1String("==")); break;
    case 3: text.append(QLatin1String("=")); break;
    default: break;
    }
    text.replace(QLatin1Char('-'), QLatin1Char('+'));
    text.replace(QLatin1Char('_'), QLatin1Char('/'));
    return text;
}

namespace {
// The bytes of a url-safe Base64 body; nullopt when it is not Base64.
std::optional<QByteArray> decodeUrlSafe(const QString &adjusted)
{
    for (QChar c : adjusted)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(adjusted.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}
} // namespace

QString Int21h::base64UrlEncode(const QString &str)
{
    return nonNull(urlSafeBase64(str.toUtf8()));
}

QString Int21h::base64UrlDecode(const QString &encoded)
{
    if (encoded.isNull())
        return QString(QLatin1String(""));
    const auto bytes = decodeUrlSafe(AdjustBase64UrlEncoded(encoded));
    if (!bytes)
        return QString(QLatin1String(""));
    return nonNull(QString::fromUtf8(*bytes));
}

QString Int21h::ZorSimpleCrypt(const QString &mex, const QString &key, bool hash)
{
    if (mex.isNull())
        return {};
    QString usedKey = key;
    const bool generated = key.isEmpty();
    if (generated)
        usedKey = hex4(QRandomGenerator::global()->bounded(999, 65536), false);
    QByteArray bytes = mex.toUtf8();
    const quint32 sum = maskBytes(bytes, zorMask(usedKey), true);
    QString out;
    if (hash)
        out = hex4(sum, true);
    out += urlSafeBase64(bytes);
    if (generated)
        out += usedKey;
    return out;
}

QString Int21h::ZorSimpleDeCrypt(const QString &cmex, const QString &key, bool hash)
{
    if (cmex.isNull())
        return {};
    const bool keyInText = key.isEmpty();
    const qsizetype head = hash ? 4 : 0;
    const qsizetype tail = keyInText ? 4 : 0;
    if (cmex.size() < head + tail)
        return {};
    const QString usedKey = keyInText ? cmex.right(4) : key;
    const auto decoded = decodeUrlSafe(AdjustBase64UrlEncoded(cmex.mid(head, cmex.size() - head - tail)));
    if (!decoded)
        return {};
    QByteArray bytes = *decoded;
    const quint32 sum = maskBytes(bytes, zorMask(usedKey), false);
    if (hash && hex4(sum, true) != cmex.left(4))
        return {};
    return nonNull(QString::fromUtf8(bytes));
}

QString Int21h::ZorCrypt(const QString &mex, const QString &key, bool hash)
{
    if (mex.isNull() || key.isNull())
        return {};
    QByteArray bytes = mex.toUtf8();
    maskBytes(bytes, zorMask(key), true);
    return (hash ? MD5(mex) : QString(QLatin1String(""))) + urlSafeBase64(bytes);
}

QString Int21h::ZorDeCrypt(const QString &cmex, const QString &key, bool hash)
{
    if (cmex.isNull() || key.isNull())
        return {};
    const qsizetype head = hash ? 32 : 0;
    if (cmex.size() < head)
        return {};
    const auto decoded = decodeUrlSafe(AdjustBase64UrlEncoded(cmex.mid(head)));
    if (!decoded)
        return {};
    QByteArray bytes = *decoded;
    maskBytes(bytes, zorMask(key), false);
    const QString plain = nonNull(QString::fromUtf8(bytes));
    if (hash && MD5(plain) != cmex.left(32))
        return {};
    return plain;
}
