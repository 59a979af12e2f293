/*
 * Formats a size as text, with JSON2::numberText writing both numbers.
 */
#include "Size.h"

#include "JSON2.h"

QString Size::toString() const
{
    return QStringLiteral("(w:") + JSON2::numberText(width) + QStringLiteral(",h:") + JSON2::numberText(height)
           + QLatin1Char(')');
}
