// The scrambled text format and the url-safe Base64 it rests on. The input's
// first byte picks the options (bit 0: a key, bit 1: the checksum or digest);
// with a key, the key is the first line of the rest, the text what follows.
// The readers take the text as it came; the writers' output has its fixed
// shape and reads back as the text, in both forms.

#include "FuzzSupport.h"

#include "Int21h.h"

#include <QRegularExpression>

#include <cstdint>

using fuzzsupport::check;

namespace {

bool matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool keyed = data[0] & 1;
    const bool hash = data[0] & 2;
    QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Texts of no bytes are empty, not null: null is no text at all.
    const auto textOf = [](const QByteArray &bytes) {
        const QString text = Int21h::utf8Text(bytes);
        return text.isNull() ? QStringLiteral("") : text;
    };
    QString key;
    if (keyed) {
        const qsizetype line = rest.indexOf('\n');
        key = textOf(rest.left(line < 0 ? rest.size() : line));
        rest = line < 0 ? QByteArray() : rest.mid(line + 1);
    }
    const QString text = textOf(rest);

    // The readers on foreign text: no crash, and null rather than a part.
    Int21h::ZorSimpleDeCrypt(text, key, hash);
    Int21h::ZorDeCrypt(text, key, hash);
    check(!Int21h::base64UrlDecode(text).isNull(), "the url-safe reader gives a text");

    const QString url = Int21h::base64UrlEncode(text);
    check(matches(QStringLiteral("[A-Za-z0-9_-]*"), url), "url-safe Base64 uses its alphabet, without padding", url);
    check(Int21h::base64UrlDecode(url) == text, "url-safe Base64 reads back", url);

    const QString simple = Int21h::ZorSimpleCrypt(text, key, hash);
    check(!simple.isNull(), "a text can be scrambled");
    if (hash)
        check(matches(QStringLiteral("[0-9A-F]{4}.*"), simple), "the checksum is four upper-case hex digits", simple);
    if (key.isEmpty()) {
        const bool ok = matches(QStringLiteral(".*[0-9a-f]{4}"), simple) && simple.right(4).toInt(nullptr, 16) >= 999;
        check(ok, "a generated key is four lower-case hex digits from 03e7", simple);
    }
    check(Int21h::ZorSimpleDeCrypt(simple, key, hash) == text, "the simple form reads back", simple);

    if (keyed) {
        const QString keyedForm = Int21h::ZorCrypt(text, key, hash);
        check(!keyedForm.isNull(), "a text can be scrambled with a key");
        check(Int21h::ZorDeCrypt(keyedForm, key, hash) == text, "the keyed form reads back", keyedForm);
    }
    return 0;
}
