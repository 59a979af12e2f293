#pragma once

#include "data/BlackBoard.h"

#include "platform/Log.h"
#include "platform/net/UrlTransfer.h"

#include <QObject>
#include <QString>

// The steps of a transfer that the kit's loaders announce alike, each as an
// event of the loader's own kind with a fresh board: "open", "progress",
// "httpStatus", and the two failures with their log lines. The completion is
// each loader's own.
class LoaderSteps {
public:
    template <class Event, class Loader>
    static void relay(platform::UrlTransfer *transfer, Loader *loader, const QString &address)
    {
        QObject::connect(transfer, &platform::UrlTransfer::opened, loader, [loader] { announce<Event>(loader, Event::OPEN); });
        QObject::connect(transfer, &platform::UrlTransfer::progress, loader, [loader](qint64 loaded, qint64 total) {
            auto board = std::make_shared<BlackBoard>();
            board->set(QStringLiteral("bytesLoaded"), loaded);
            board->set(QStringLiteral("bytesTotal"), total);
            announce<Event>(loader, Event::PROGRESS, board);
        });
        QObject::connect(transfer, &platform::UrlTransfer::httpStatus, loader, [loader](int status) {
            auto board = std::make_shared<BlackBoard>();
            board->set(QStringLiteral("status"), status);
            announce<Event>(loader, Event::HTTP_STATUS, board);
        });
        QObject::connect(transfer, &platform::UrlTransfer::ioError, loader,
                         [loader, address](const QString &text) { fail<Event>(loader, address, text); });
        QObject::connect(transfer, &platform::UrlTransfer::securityError, loader,
                         [loader, address](const QString &text) {
            platform::Log::line(QStringLiteral("Security error opening file: ") + platform::Log::address(address));
            auto board = std::make_shared<BlackBoard>();
            if (!Event::SECURITY_ENTRY.isNull())
                board->set(Event::SECURITY_ENTRY, text);
            announce<Event>(loader, Event::SECURITY_ERROR, board);
        });
    }

    // The transfer failed, or its data could not be read: the log line and
    // "ioError" with the error text.
    template <class Event, class Loader>
    static void fail(Loader *loader, const QString &address, const QString &text)
    {
        platform::Log::line(QStringLiteral("Error opening file: ") + platform::Log::address(address));
        auto board = std::make_shared<BlackBoard>();
        board->set(QStringLiteral("text"), text);
        announce<Event>(loader, Event::IO_ERROR, board);
    }

    template <class Event, class Loader>
    static void announce(Loader *loader, const QString &type, BlackBoardPtr board = std::make_shared<BlackBoard>())
    {
        Event event(type, loader, std::move(board));
        loader->dispatchEvent(event);
    }
};
