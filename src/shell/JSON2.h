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
    // The same text in UTF-8, written as such: what the bridge sends.
    static QByteArray stringifyUtf8(const QJsonValue &value, bool trimSpace = false);
    // Null on any failure, a null or empty text included; `ok` tells a
    // failure from the text "null". Reads as ECMAScript's JSON.parse does: a
    // lone surrogate escape gives that one code unit, a number beyond the
    // range of a real an infinity (or a zero when too small).
    static QJsonValue parse(const QString &text, bool *ok = nullptr);
    // The same reader on UTF-8 bytes; bytes that are not UTF-8 fail.
    static QJsonValue parseUtf8(const QByteArray &utf8, bool *ok = nullptr);

    // The ECMAScript Number-to-String form of a finite real ("null" otherwise).
    static QString numberText(double value);

    // The JSON engine behind stringify and parse, chosen at the first call
    // of either and kept for the run.
    struct Engine {
        QString (*stringify)(const QJsonValue &value, bool trimSpace);
        QJsonValue (*parse)(const QString &text, bool *ok);
    };
    // Null before the first stringify or parse.
    static const Engine *JsonInstance();
    // Its kind: "" before the first stringify or parse, then "native" (the
    // platform's standard engine, which this platform always has).
    static QString JsonType();

private:
    static const Engine &engine();
    static QJsonValue readText(const QString &text, bool *ok);

    static inline const Engine *s_instance = nullptr;
};
