#include "events/XmlManagerEvent.h"

#include "xml/XmlManager.h"

XmlManagerEvent::XmlManagerEvent(const QString &type, XmlManager *manager, BlackBoardPtr board)
    : platform::Event(type), m_manager(manager), m_board(std::move(board))
{
}

XmlManager *XmlManagerEvent::getXmlManager() const
{
    return m_manager.data();
}
