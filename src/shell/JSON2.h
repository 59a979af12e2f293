#pragma once

#include <QJsonValue>
#include <QString>

// The JSON writer and reader behind Int21h::jsonEncode / jsonDecode.
// Writing gives the ECMAScript JSON.stringify form (four-space indent unless
// trimSpace); reading accepts strict JSON only.
class JSON2 {
public:
    // Arrays and objects nest at most this deep, in both directions; deeper
    // values are a failure rather than a risk to the stack.
    static constexpr int MaxDepth = 1000;

    // "" on failure: undefined, or a value nested deeper than MaxDepth.
    static QString stringify(const QJsonValue &value, bool trimSpace = false);
    // Null on any failure, a null or empty text included.
    static QJsonValue parse(const QString &text);
    // The same reader on UTF-8 bytes; `ok` tells failure from the text "null".
    static QJsonValue parseUtf8(const QByteArray &utf8, bool *ok = nullptr);

    // The ECMAScript Number-to-String form of a finite real ("null" otherwise).
    static QString numberText(double value);
};
