#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// Readable test failure messages for Qt texts and values (found by
// GoogleTest through argument-dependent lookup).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{ ";
    for (const QString &text : list) {
        PrintTo(text, os);
        *os << ' ';
    }
    *os << '}';
}

inline void PrintTo(const QVariant &value, std::ostream *os)
{
    *os << value.typeName() << '(' << value.toString().toStdString() << ')';
}
