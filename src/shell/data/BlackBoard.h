#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// A string-keyed scratch board of any values.
class BlackBoard {
public:
    void set(const QString &sKey, const QVariant &xValue) { m_board.insert(sKey, xValue); }
    // An invalid QVariant when the key is absent.
    QVariant get(const QString &sKey) const { return m_board.value(sKey); }
    void clear() { m_board.clear(); }
    const QVariantMap &getBoard() const { return m_board; }

private:
    QVariantMap m_board;
};

using BlackBoardPtr = std::shared_ptr<BlackBoard>;
