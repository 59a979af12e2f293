#include "app/panels/fullViewPanel/ContentTrial.h"

#include "app/data/ContentRollback.h"
#include "wv/IWvBridge.h"
#include "wv/WvAbstract.h"
#include "wv/WvAbstractBridge.h"
#include "wv/WvEvent.h"

#include <utility>

namespace {
// Before the panel's own handling of a crash, which reloads the page or
// shows the error state.
constexpr int CRASH_PRIORITY = 1;
} // namespace

ContentTrial::ContentTrial(WvAbstract *host, QString startUrl, int limitMs, QObject *parent)
    : QObject(parent), m_startUrl(std::move(startUrl)), m_limitMs(limitMs)
{
    if (ContentRollback::trialVersion().isNull())
        return;
    m_host = host;
    m_host->bridge()->addEventListener(WvAbstractBridge::STARTED, this, &ContentTrial::onStarted);
    m_host->addEventListener(WvEvent::RENDER_PROCESS_TERMINATED, this, &ContentTrial::onPageCrashed, CRASH_PRIORITY);
    m_limit.setSingleShot(true);
    // A coarse timer may fire up to a twentieth of its interval early.
    m_limit.setTimerType(Qt::PreciseTimer);
    connect(&m_limit, &QTimer::timeout, this,
            [this] { rollBack(QStringLiteral("no start message within %1 ms").arg(m_limitMs)); });
    m_limit.start(m_limitMs);
}

ContentTrial::~ContentTrial()
{
    dispose();
}

void ContentTrial::dispose()
{
    m_limit.stop();
    if (!m_host)
        return;
    m_host->bridge()->removeEventListener(WvAbstractBridge::STARTED, this, &ContentTrial::onStarted);
    m_host->removeEventListener(WvEvent::RENDER_PROCESS_TERMINATED, this, &ContentTrial::onPageCrashed);
    m_host = nullptr;
}

void ContentTrial::onStarted(platform::Event &)
{
    ContentRollback::accept();
    dispose();
}

void ContentTrial::onPageCrashed(WvEvent &event)
{
    // The first crash is left to the panel's handler; the second, with the count at 2, goes on to
    // the rollback.
    if (++m_crashes < 2)
        return;
    // Not reloaded nor shown as an error: the restored page comes instead.
    event.stopImmediatePropagation();
    rollBack(QStringLiteral("its page crashed twice"));
}

void ContentTrial::rollBack(const QString &reason)
{
    // Copied because dispose() clears m_host, which the reload still needs.
    QPointer<WvAbstract> host = m_host;
    dispose();
    if (ContentRollback::rollBack(reason) && host)
        host->loadUrl(m_startUrl);
}
