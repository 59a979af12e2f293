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

    // The scrambled text format, shared with the publisher's web service.
    // Simple form: 4 upper-case hex digits of the 16-bit byte sum (with
    // `hash`), the masked UTF-8 bytes in url-safe Base64, then, when no key is
    // given, the generated key as 4 lower-case hex digits. The mask is the low
    // 8 bits of the key's byte sum. Null on any failure or checksum mismatch.
    static QString ZorSimpleCrypt(const QString &mex, const QString &key, bool hash);
    static QString ZorSimpleDeCrypt(const QString &cmex, const QString &key, bool hash);
    // Keyed form: MD5 of the plain text (with `hash`), then the masked body;
    // the key is not carried.
    static QString ZorCrypt(const QString &mex, const QString &key, bool hash);
    static QString ZorDeCrypt(const QString &cmex, const QString &key, bool hash);

    // Base64url without padding of the UTF-8 bytes; "" on failure.
    static QString base64UrlEncode(const QString &str);
    // The text whose UTF-8 bytes `encoded` holds in url-safe Base64, padding
    // repaired; "" on any failure, a null text included.
    static QString base64UrlDecode(const QString &encoded);

private:
    // Padding repair and the change back to the standard alphabet.
    static QString AdjustBase64UrlEncoded(const QString &encoded);
};
