/*
 * Keeps a table of callbacks by operation name and runs them for callers that hold only the name.
 * The constructor registers the first entry, and an unknown name or a standard exception ends as
 * false.
 */
#include "wv/WvService.h"

#include "wv/IWvBridge.h"

#include "platform/Log.h"

#include <exception>

WvService::WvService(const QString &serviceName, QObject *parent)
    : EventDispatcher(parent), m_serviceName(serviceName)
{
    declareOperation(QStringLiteral("hello"), this, &WvService::hello);
}

WvService::~WvService() = default;

IWvBridge *WvService::bridge() const
{
    return static_cast<IWvBridge *>(m_bridge.data());
}

void WvService::setBridge(IWvBridge *bridge)
{
    m_bridge = bridge;
}

bool WvService::hasOperation(const QString &action) const
{
    // A null QString equals an empty one as a hash key, so a missing action must be refused before
    // the lookup.
    return !action.isNull() && m_operations.contains(action);
}

bool WvService::callOperation(const QString &action, const QJsonValue &args, const Reply &callBack)
{
    if (!hasOperation(action))
        return false;
    try {
        return m_operations.value(action)(args, callBack);
    } catch (const std::exception &e) {
        platform::Log::line(QStringLiteral("%1/%2 failed: %3").arg(m_serviceName, action, QString::fromUtf8(e.what())));
        return false;
    }
}

bool WvService::hello(const QJsonValue &args, const Reply &callBack)
{
    platform::Log::line(QStringLiteral("hello hello hello hello"));
    callBack(args);
    return true;
}

void WvService::declareOperation(const QString &name, Operation operation)
{
    // Inserting under an existing name replaces the earlier operation, hello included.
    m_operations.insert(name, std::move(operation));
}
