#pragma once

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// The valid album codes of a configuration document (Data.CodiciAlbum: a
// list of {min, max}, each two upper-case letters and six digits).
class AlbumCodeRanges {
public:
    // Ranges that are not of that form are left out.
    explicit AlbumCodeRanges(const QJsonValue &document);

    // Two upper-case letters followed by six digits.
    static bool hasCodeForm(const QString &text);
    // Of that form and inside one of the ranges.
    bool contains(const QString &code) const;

private:
    QList<QPair<QString, QString>> m_ranges;
};
