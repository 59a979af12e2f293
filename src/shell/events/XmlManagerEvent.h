#pragma once

#include "data/BlackBoard.h"

#include "platform/events/Event.h"

#include <QObject>
#include <QPointer>

// The end of an XML exchange: "ready" with the parsed reply, or "error".
class XmlManagerEvent : public platform::Event {
public:
    static inline const QString READY = QStringLiteral("ready");
    static inline const QString ERROR = QStringLiteral("error");

    XmlManagerEvent(const QString &type, QObject *manager, BlackBoardPtr board);

    // The XmlManager that sent the event; null once it is destroyed.
    QObject *getXmlManager() const { return m_manager.data(); }
    // True for "ready".
    bool loadOk() const { return type() == READY; }
    // The board given when the manager was made.
    const BlackBoardPtr &getBlackBoard() const { return m_board; }

private:
    QPointer<QObject> m_manager;
    BlackBoardPtr m_board;
};
