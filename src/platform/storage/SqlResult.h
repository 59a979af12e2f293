#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace platform {

// What a statement gave back: every row at once, each keyed by column name.
struct SqlResult {
    QStringList columns;
    QList<QVariantMap> rows;
    qint64 rowsAffected = 0;
    qint64 lastInsertRowId = 0;
};

} // namespace platform
