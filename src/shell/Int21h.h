#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Class-wide helpers for texts and data. Texts are UTF-16; where they become
// bytes (MD5, Base64) they are UTF-8.
class Int21h {
public:
    // Cuts `str` at every character of `delimiters`, dropping empty pieces.
    static QStringList strTokens(const QString &str, const QString &delimiters);
    // Without leading and trailing white space; a null text gives "null".
    static QString trim(const QString &str);
    // "" for null/undefined; else the value's text without the blanks
    // (space, tab, CR, LF, FF) at its ends.
    static QString safe(const QJsonValue &s);
    static QString safe(const QString &s);
    static bool isNullOrEmpty(const QString &str) { return str.isEmpty(); }
    // Every occurrence, left to right, without overlap.
    static QString replaceAll(const QString &str, const QString &toFind, const QString &toReplace);

    // Standard Base64 of the UTF-8 bytes.
    static QString base64Encode(const QString &str);
    // The bytes read as UTF-8; nullopt when the text is not Base64.
    static std::optional<QString> base64Decode(const QString &encoded);
    // 32 upper-case hex digits of the UTF-8 bytes; null for a null text.
    static QString MD5(const QString &str);
    // 32 upper-case hex digits: 20 random, 8 clock, 4 random.
    static QString NewGuid();

    static QString jsonEncode(const QJsonValue &obj, bool trimSpace = false);
    static QJsonValue jsonDecode(const QString &json);
};
