#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;

// The text forms of untyped values that the debug console shows and logs.
class ValueText {
public:
    // A callable value; both forms give "function" for it.
    using Function = std::function<void()>;

    // The text of a value for a trace window: texts as they are, functions
    // as "function", numbers in decimal, lists as "(Array)" and their
    // elements, XML as its text; anything else between arrows followed by
    // one line per key. A record met again inside itself shows CIRCULAR.
    static QString cstring(const QVariant &value);
    static inline const QString CIRCULAR = QStringLiteral("(riferimento circolare)");
    // The plain text form of a value: texts, numbers, "true"/"false",
    // "null", lists joined by commas, "[object Object]" for maps and
    // "[object Class]" for records.
    static QString textForm(const QVariant &value);

private:
    static QString cstring(const QVariant &value, QList<const QObject *> &within);
};
