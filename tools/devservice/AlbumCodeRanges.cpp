/*
 * Reads the code ranges from a configuration document once and answers whether a code lies in one
 * of them. A document without the expected list gives no ranges, and contains then refuses every
 * code.
 */
#include "AlbumCodeRanges.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

AlbumCodeRanges::AlbumCodeRanges(const QJsonValue &document)
{
    const QJsonArray list = document.toObject().value(QLatin1String("Data")).toObject()
                                .value(QLatin1String("CodiciAlbum")).toArray();
    for (const QJsonValue &entry : list) {
        const QString min = entry.toObject().value(QLatin1String("min")).toString();
        const QString max = entry.toObject().value(QLatin1String("max")).toString();
        // Both ends must share their letters and be in order: AB000100 to AB000200 is kept,
        // AB000900 to AC000100 is dropped.
        if (hasCodeForm(min) && hasCodeForm(max) && min.left(2) == max.left(2) && min <= max)
            m_ranges.append({min, max});
    }
}

bool AlbumCodeRanges::hasCodeForm(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{6}$"));
    return form.match(text).hasMatch();
}

bool AlbumCodeRanges::contains(const QString &code) const
{
    if (!hasCodeForm(code))
        return false;
    // Same form throughout, so text order is code order.
    for (const auto &[min, max] : m_ranges) {
        // Both ends belong to the range.
        if (code >= min && code <= max)
            return true;
    }
    return false;
}
