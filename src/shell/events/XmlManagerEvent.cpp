/*
 * Tracks the manager weakly but shares ownership of the board.
 */
#include "events/XmlManagerEvent.h"

XmlManagerEvent::XmlManagerEvent(const QString &type, QObject *manager, BlackBoardPtr board)
    : platform::Event(type), m_manager(manager), m_board(std::move(board))
{
}
