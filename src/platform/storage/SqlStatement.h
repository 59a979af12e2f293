#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

// One SQL statement and the values of its named parameters. Parameters are
// keyed by their name as written in the text, prefix included (":uri").
// Values: null/invalid, bool, integers, reals, QString, QByteArray (a blob).
struct SqlStatement {
    QString text;
    QVariantMap parameters;
};

} // namespace platform
