#pragma once

#include "platform/storage/SqlError.h"
#include "platform/storage/SqlResult.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace platform {

// Receives the outcome of one statement: one handler for the result, one for
// the error. Neither is called once the owner has been destroyed.
struct SqlResponder {
    QPointer<QObject> owner;
    std::function<void(const SqlResult &)> onResult;
    std::function<void(const SqlError &)> onError;
};

} // namespace platform
