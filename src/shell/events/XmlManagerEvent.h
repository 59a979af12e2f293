#pragma once

#include "data/BlackBoard.h"

#include "platform/events/Event.h"

#include <QPointer>

class XmlManager;

// The end of an XML exchange: "ready" with the parsed reply, or "error".
class XmlManagerEvent : public platform::Event {
public:
    static inline const QString READY = QStringLiteral("ready");
    static inline const QString ERROR = QStringLiteral("error");

    XmlManagerEvent(const QString &type, XmlManager *manager, BlackBoardPtr board);

    // Null once the manager is destroyed.
    XmlManager *getXmlManager() const;
    // True for "ready".
    bool loadOk() const { return type() == READY; }
    // The board given when the manager was made.
    const BlackBoardPtr &getBlackBoard() const { return m_board; }

private:
    QPointer<XmlManager> m_manager;
    BlackBoardPtr m_board;
};
