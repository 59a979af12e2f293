#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// Plain lines of the debug console in the diagnostic log.
class TraceLog {
public:
    // One line: the values' text forms joined by commas.
    template <class... T> static void write(const T &...values) { line(QVariantList{QVariant::fromValue(values)...}); }
    static void line(const QVariantList &values);
    // "*ERRORE* " followed by the text.
    static void error(const QString &text);
    // "*WARNING* " followed by the text.
    static void warning(const QString &text);
};
