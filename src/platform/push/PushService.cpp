/*
 * Picks a push backend from the options and holds the one installed for the process. create() only
 * builds a backend; instance() returns it once it has been handed to install().
 */
#include "platform/push/PushService.h"

#include "platform/Log.h"
#include "platform/push/PushSimulator.h"
#include "platform/push/UnsupportedPushService.h"

namespace platform {

namespace {
std::unique_ptr<PushService> &installed()
{
    static std::unique_ptr<PushService> service;
    return service;
}
} // namespace

std::unique_ptr<PushService> PushService::create(const Options &options)
{
    if (!options.simulator)
        return std::make_unique<UnsupportedPushService>();
    PushSimulator::Config config;
    if (!options.simulatorFile.isEmpty()) {
        QString error;
        // A file that fails to load is logged and leaves the defaults in place, so the simulator
        // still starts.
        if (!PushSimulator::loadConfig(options.simulatorFile, config, &error))
            Log::line(QStringLiteral("push simulator: ") + error);
    }
    if (!options.authorisation.isEmpty())
        config.authorisation = options.authorisation;
    if (!options.token.isEmpty())
        config.token = options.token;
    return std::make_unique<PushSimulator>(config);
}

PushService *PushService::instance()
{
    auto &service = installed();
    if (!service)
        service = std::make_unique<UnsupportedPushService>();
    return service.get();
}

void PushService::install(std::unique_ptr<PushService> service)
{
    // The previous service is destroyed here, so pointers from earlier instance() calls must not
    // be used afterwards.
    installed() = std::move(service);
}

} // namespace platform

#include "moc_PushService.cpp"
