/*
 * Keeps values in a map by string key, for reading back, listing as text or tracing in the
 * console.
 */
#include "data/BlackBoard.h"

#include "ValueText.h"
#include "clips/ConsoleWindows.h"

void BlackBoard::set(const QString &sKey, const QVariant &xValue)
{
    // An existing key has its value replaced.
    board.insert(sKey, xValue);
}

QVariant BlackBoard::get(const QString &sKey) const
{
    return board.value(sKey);
}

void BlackBoard::clear()
{
    board.clear();
}

QString BlackBoard::toString() const
{
    QString out;
    // QVariantMap iterates in ascending key order, whatever the insertion order.
    for (auto it = board.cbegin(); it != board.cend(); ++it)
        out += it.key() + QLatin1Char('=') + ValueText::textForm(it.value()) + QLatin1Char('\n');
    return out;
}

void BlackBoard::print() const
{
    ConsoleWindows::trace(board);
}
