// The scrambled text format of Int21h: the simple form with a checksum and
// a key of its own, and the keyed form with an MD5 digest.
#include "Int21h.h"

namespace {

// The scrambling mask of a key: the low 8 bits of its UTF-8 byte sum.
quint8 zorMask(const QString &key)
{
    quint32 sum = 0;
    for (char b : key.toUtf8())
        sum += static_cast<quint8>(b);
    return static_cast<quint8>(sum & 0xFF);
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

QString Int21h::ZorSimpleCrypt(const QString &mex, const QString &key, bool hash)
{
    if (mex.isNull())
        return {};
    QString usedKey = key;
    const bool generated = key.isEmpty();
    if (generated)
        usedKey = hex4(quint32(RndInt(999, 65535)), false);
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
    const auto decoded = base64Bytes(AdjustBase64UrlEncoded(cmex.mid(head, cmex.size() - head - tail)));
    if (!decoded)
        return {};
    QByteArray bytes = *decoded;
    const quint32 sum = maskBytes(bytes, zorMask(usedKey), false);
    if (hash && hex4(sum, true) != cmex.left(4))
        return {};
    return nonNull(utf8Text(bytes));
}

QString Int21h::ZorCrypt(const QString &mex, const QString &key, bool hash)
{
    if (mex.isNull() || key.isNull())
        return {};
    QByteArray bytes = mex.toUtf8();
    maskBytes(bytes, zorMask(key), true);
    return (hash ? MD5(mex) : emptyText()) + urlSafeBase64(bytes);
}

QString Int21h::ZorDeCrypt(const QString &cmex, const QString &key, bool hash)
{
    if (cmex.isNull() || key.isNull())
        return {};
    const qsizetype head = hash ? 32 : 0;
    if (cmex.size() < head)
        return {};
    const auto decoded = base64Bytes(AdjustBase64UrlEncoded(cmex.mid(head)));
    if (!decoded)
        return {};
    QByteArray bytes = *decoded;
    maskBytes(bytes, zorMask(key), false);
    const QString plain = nonNull(utf8Text(bytes));
    if (hash && MD5(plain) != cmex.left(32))
        return {};
    return plain;
}
