/*
 * Loads an XML document, flattens its named keys into one hash, hands three of the values to the
 * cross-domain policy and then announces completion. The constructor works out the home address
 * and starts the load; onLoaded does the rest. Until onLoaded has run the hash is empty, so
 * getConfigProperty answers with defaults and BaseUrl with the home address.
 */
#include "ConfigManager.h"

#include "CustomEvent.h"
#include "Int21h.h"
#include "xml/DataLoaderEvent.h"
#include "xml/XMLLoader.h"

#include "platform/net/CrossDomainPolicy.h"

#include <QDomElement>
#include <QUrl>

namespace {
const QString SEPARATORS = QStringLiteral("/\\");
const QString LIST_SEPARATORS = QStringLiteral("\t \n\r");

QString homeOf(const QString &address)
{
    if (address.startsWith(QLatin1String("http"))) {
        const QStringList tokens = Int21h::strTokens(address, SEPARATORS);
        return tokens.size() < 2 ? QStringLiteral("") : tokens.at(0) + QStringLiteral("//") + tokens.at(1) + QLatin1Char('/');
    }
    if (address.startsWith(QLatin1String("file"))) {
        // Whichever separator comes last wins: "file:/a/b.xml" has it at index 7, so the first 8
        // characters, "file:/a/", are kept.
        const qsizetype cut = std::max(address.lastIndexOf(QLatin1Char('/')), address.lastIndexOf(QLatin1Char('\\')));
        return address.left(cut + 1);
    }
    return QStringLiteral("");
}
} // namespace

ConfigManager::ConfigManager(const QString &configUrl, const std::optional<platform::LaunchInfo> &launchInfo,
                             QObject *parent)
    : platform::EventDispatcher(parent), m_loader(std::make_unique<XMLLoader>())
{
    const QString own = launchInfo ? launchInfo->url : QString();
    m_home = homeOf(own);
    // An absolute configUrl passes through resolved() unchanged; without a launch address
    // configUrl is used as given.
    const QString address = own.isEmpty() ? configUrl : QUrl(own).resolved(QUrl(configUrl)).toString();
    // Registered before the load starts, so its completion cannot be missed.
    m_loader->addEventListener(DataLoaderEvent::LOAD_COMPLETED, this, &ConfigManager::onLoaded);
    m_loader->loadXML(address);
}

// Defined here because the header only forward-declares XMLLoader, and unique_ptr needs the
// complete type to delete it.
ConfigManager::~ConfigManager() = default;

QString ConfigManager::BaseUrl() const
{
    return getConfigProperty(QStringLiteral("context.BaseUrl"), m_home);
}

QString ConfigManager::getConfigProperty(const QString &key, const QString &def) const
{
    const QString value = Int21h::safe(m_values.value(key));
    return value.isEmpty() ? Int21h::safe(def) : value;
}

void ConfigManager::onLoaded(DataLoaderEvent &)
{
    // The document is taken before the loader is disposed of. An empty document has a null root,
    // so the loops below do nothing and COMPLETED still fires.
    const QDomDocument doc = m_loader->getXML();
    m_loader->dispose();
    const QString keysTag = QStringLiteral("keys"), keyTag = QStringLiteral("key");
    for (QDomElement keys = doc.documentElement().firstChildElement(keysTag); !keys.isNull();
         keys = keys.nextSiblingElement(keysTag)) {
        // A name that occurs again replaces the earlier value, across "keys" groups too. Names are
        // trimmed here, values only when read.
        for (QDomElement key = keys.firstChildElement(keyTag); !key.isNull(); key = key.nextSiblingElement(keyTag))
            m_values.insert(Int21h::safe(key.attribute(QStringLiteral("name"))), key.text());
    }
    // Applied before COMPLETED goes out, so listeners start their work with the lists already
    // handed to the policy.
    applySecurityLists();
    CustomEvent completed(COMPLETED);
    dispatchEvent(completed);
}

void ConfigManager::applySecurityLists() const
{
    platform::CrossDomainPolicy &policy = platform::CrossDomainPolicy::that();
    for (const QString &url : Int21h::strTokens(getConfigProperty(KEY_POLICY_FILES), LIST_SEPARATORS))
        policy.loadPolicyFile(url);
    for (const QString &domain : Int21h::strTokens(getConfigProperty(KEY_ALLOW_DOMAINS), LIST_SEPARATORS))
        policy.allowDomain(domain);
    for (const QString &domain : Int21h::strTokens(getConfigProperty(KEY_ALLOW_INSECURE_DOMAINS), LIST_SEPARATORS))
        policy.allowInsecureDomain(domain);
}
