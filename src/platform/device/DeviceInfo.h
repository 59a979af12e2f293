#pragma once

#include <QSize>
#include <QString>

namespace platform {

// Runtime and device facts: what kind of runtime this is, the system it runs
// on, its language and its screen. Built from the running system; every fact
// can be replaced (options on the desktop, tests).
class DeviceInfo {
public:
    // "Desktop": the runtime runs as an installed application.
    static inline const QString INSTALLED_APPLICATION = QStringLiteral("Desktop");

    DeviceInfo();

    // The runtime kind ("Desktop" for an installed application).
    const QString &playerType() const { return m_playerType; }
    void setPlayerType(const QString &type) { m_playerType = type; }
    // Platform code, a blank and the runtime version with commas, e.g.
    // "LNX 6,4,2"; phones say "AND ..." or "IOS ...".
    const QString &version() const { return m_version; }
    void setVersion(const QString &version) { m_version = version; }
    const QString &os() const { return m_os; }
    void setOs(const QString &os) { m_os = os; }
    const QString &manufacturer() const { return m_manufacturer; }
    void setManufacturer(const QString &manufacturer) { m_manufacturer = manufacturer; }
    // The user's language code, e.g. "it" or "en"; "" when the system has none.
    const QString &language() const { return m_language; }
    void setLanguage(const QString &language) { m_language = language; }
    // Running on the development runtime (debugger).
    bool isDebugger() const { return m_debugger; }
    void setDebugger(bool debugger) { m_debugger = debugger; }

    qreal screenDpi() const { return m_dpi; }
    void setScreenDpi(qreal dpi) { m_dpi = dpi; }
    // The screen's resolution in device pixels.
    QSize screenResolution() const { return m_resolution; }
    void setScreenResolution(QSize resolution) { m_resolution = resolution; }
    // Device pixels per CSS pixel of the web views: the page of a screen
    // `screenResolution().width()` wide lays out that width divided by it.
    qreal pixelRatio() const { return m_pixelRatio; }
    void setPixelRatio(qreal ratio) { m_pixelRatio = ratio; }

private:
    QString m_playerType;
    QString m_version;
    QString m_os;
    QString m_manufacturer;
    QString m_language;
    bool m_debugger = false;
    qreal m_dpi = 0;
    QSize m_resolution;
    qreal m_pixelRatio = 1;
};

} // namespace platform
