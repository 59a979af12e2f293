#pragma once

#include "data/BlackBoard.h"

#include "platform/events/Event.h"

#include <QPointer>

#include <memory>

// A step of a loader of the kit: the loader that announced it and a fresh
// board of its details.
template <class Loader>
class LoaderEvent : public platform::Event {
public:
    LoaderEvent(const QString &type, Loader *loader, BlackBoardPtr board = std::make_shared<BlackBoard>())
        : platform::Event(type), m_loader(loader), m_board(std::move(board))
    {
    }

    const BlackBoardPtr &getBlackBoard() const { return m_board; }
    // Null once the loader is destroyed.
    Loader *getClipLoaded() const { return m_loader.data(); }

private:
    QPointer<Loader> m_loader;
    BlackBoardPtr m_board;
};
