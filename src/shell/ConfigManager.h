#pragma once

#include "platform/app/LaunchInfo.h"
#include "platform/events/EventDispatcher.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class DataLoaderEvent;
class XMLLoader;

// Loads the legacy frame's XML configuration: a root element whose "keys"
// children hold "key" elements, each a "name" attribute and a text value.
// Fires COMPLETED once the document is in, or failed to come.
class ConfigManager : public platform::EventDispatcher {
    Q_OBJECT
public:
    static inline const QString COMPLETED = QStringLiteral("ConfigManager.COMPLETED");

    // Keys of the three lists, separated by white space, of the runtime's
    // cross-domain settings: policy files to load, domains to allow, and
    // domains to allow over insecure connections.
    static inline const QString KEY_POLICY_FILES = QStringLiteral("context.CrossDomainPolicyFiles");
    static inline const QString KEY_ALLOW_DOMAINS = QStringLiteral("context.CrossDomainAllow");
    static inline const QString KEY_ALLOW_INSECURE_DOMAINS = QStringLiteral("context.CrossDomainAllowInsecure");

    // Starts loading `configUrl`; a relative address is taken relative to
    // the launch information's own address.
    explicit ConfigManager(const QString &configUrl, const std::optional<platform::LaunchInfo> &launchInfo = std::nullopt,
                           QObject *parent = nullptr);
    ~ConfigManager() override;

    // "scheme://host/" of an http(s) launch address, or the folder (up to
    // the last "/" or "\") of a file: one; "" otherwise.
    const QString &homeUrl() const { return m_home; }
    // "context.BaseUrl", by default the home address.
    QString BaseUrl() const;
    // The stored value without white space at its ends; when that is empty,
    // the default treated the same way ("" for a null default).
    QString getConfigProperty(const QString &key, const QString &def = QStringLiteral("")) const;

private:
    void onLoaded(DataLoaderEvent &event);
    void applySecurityLists() const;

    QString m_home;
    QHash<QString, QString> m_values;
    std::unique_ptr<XMLLoader> m_loader;
};
