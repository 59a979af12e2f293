#pragma once

#include "interfaces/IDebug.h"

#include <QVariant>
#include <QVariantMap>

#include <memory>

// A string-keyed scratch board of any values that can print itself into a
// trace window.
class BlackBoard : public IDebug {
public:
    void set(const QString &sKey, const QVariant &xValue);
    // An invalid value for a key that is not there.
    QVariant get(const QString &sKey) const;
    void clear();
    // For every entry: the key, "=", the value's text form and a line feed.
    QString toString() const override;
    // Traces the board in a trace window of the console.
    void print() const override;
    QVariantMap &getBoard() { return board; }

    QVariantMap board;
};

using BlackBoardPtr = std::shared_ptr<BlackBoard>;
