#pragma once

#include "platform/app/LaunchInfo.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class IAppCanvas;
class BufferLoader;
class ConfigManager;

namespace platform {
class DisplayContainer;
}

// The legacy frame's application context: the launch parameters, the XML
// configuration and the addresses built on it. The class-wide state (the
// current context, the configuration manager, the launch parameters) lives
// as long as any context: when the current one goes, the latest one still
// alive becomes current, and the last one to go clears the state.
//
// A context needs launch information: given, or the canvas's. Without
// either (no canvas is built in this system) it keeps no parameters, makes
// no content loader and no configuration manager, and never gets ready;
// every look-up then gives its default.
class AppContext : public QObject {
    Q_OBJECT
public:
    explicit AppContext(const std::optional<platform::LaunchInfo> &launchInfo = std::nullopt,
                        const QString &defaultConfigPath = QStringLiteral("xml/config.xml"), QObject *parent = nullptr);
    ~AppContext() override;

    // The current context; when none exists, one is made with no arguments.
    static AppContext &Ctx();

    // The configuration is settled.
    bool IsReady() const { return m_readyBits & READY_CONFIG; }
    // Null when the context was built without launch information.
    BufferLoader *BuffLoader() const { return m_buffLoader.get(); }
    // The current canvas (AppCanvas::Canvas()); null without one.
    IAppCanvas *Canvas() const;
    // The canvas's content layer; null without a canvas.
    platform::DisplayContainer *MainContainer() const;
    void PostApplicationRestartEvent() const;

    // The launch parameter `name`, or `def` when there is none ("" for a
    // null default).
    QString getLaunchParameter(const QString &name, const QString &def = QStringLiteral("")) const;
    // The configuration manager's value, or the default without a manager.
    QString getConfigProperty(const QString &key, const QString &def = QStringLiteral("")) const;
    // Replaces the configuration manager (taking ownership; null for none).
    void setConfigManager(ConfigManager *manager);

    // The launch parameter "ConfigUrl", by default the default path trimmed.
    QString ConfigUrl() const;
    // The manager's base address; "" without a manager.
    QString BaseUrl() const;
    // BaseUrl + "crossdomain.xml"; "" for an empty base address.
    QString CrossDomain() const;
    // "scheme://host/" of BaseUrl; "" when it has no host.
    QString HomeUrl() const;
    QString BaseUrlSocial() const;
    QString VirtualBaseUrl() const;
    QString VirtualBaseUrlSocial() const;
    // The virtual base address + "xml/WebService.ashx"; "" when it is empty.
    QString WebServiceUrl() const;
    QString WebServiceUrlSocial() const;
    bool IsMobileApp() const;
    bool IsMobileDeviceAndroid() const;
    bool IsMobileDeviceIOS() const;
    // For a mobile application: the platform word, "/" and a GUID, kept in
    // the local store named by "context.ApplicationUID"; "" otherwise.
    QString MobileDeviceId() const;
    // Passes on to the canvas's loading panel; nothing without a canvas.
    void ShowLoading(bool show, bool showAnimation = true, const QString &text = QString()) const;

private:
    static constexpr int READY_CONFIG = 1;

    void onConfigCompleted();

    QString m_defaultConfigPath;
    int m_readyBits = 0;
    std::unique_ptr<BufferLoader> m_buffLoader;
};
