#pragma once

#include "data/BlackBoard.h"

#include "platform/events/Event.h"

#include <QPointer>

#include <memory>

// A step of a loader of the kit: the loader that announced it and a fresh
// board of its details. The steps both loaders announce are named here; each
// loader's event adds its own.
template <class Loader>
class LoaderEvent : public platform::Event {
public:
    static inline const QString OPEN = QStringLiteral("open");
    // "bytesLoaded", "bytesTotal" (0 while no total was announced).
    static inline const QString PROGRESS = QStringLiteral("progress");
    // "status".
    static inline const QString HTTP_STATUS = QStringLiteral("httpStatus");
    static inline const QString COMPLETE = QStringLiteral("complete");
    // "text", the error text.
    static inline const QString IO_ERROR = QStringLiteral("ioError");
    // Loaded content was taken away again. Neither loader takes its
    // content away (leaving the display tree only stops a load in
    // progress), so neither sends it; the name is kept for listeners
    // written against it.
    static inline const QString UNLOAD = QStringLiteral("unload");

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
