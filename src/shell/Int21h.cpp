#include "Int21h.h"

#include "JSON2.h"
#include "UIDUtil.h"

#include <QCryptographicHash>

namespace {
bool isSafeBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\f';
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
