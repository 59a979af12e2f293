#pragma once

#include <QtGlobal>

// Bounds on one connection of the local service server.
struct WebServerLimits {
    // A body without announced length ends once nothing more has
    // arrived for this long.
    int idleMs = 1000;
    // A request not complete this long after the connection was taken is
    // taken as it stands when its length is not known, and fails when an
    // announced body is still short; a connection on which nothing has
    // arrived by then is closed.
    int requestMs = 30000;
    // A handler that has not replied this long after the request was
    // delivered gets the failure reply sent for it.
    int replyMs = 120000;
    // A larger request fails at once.
    qint64 maxRequestBytes = 16 * 1024 * 1024;
    // What the client still sends after its reply is read and dropped up
    // to this much; beyond it the connection is closed.
    qint64 maxDrainBytes = 64 * 1024 * 1024;
};
