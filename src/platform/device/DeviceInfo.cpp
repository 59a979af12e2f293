/*
 * Gathers the facts once, at construction, from compile-time platform checks, Qt's system queries
 * and the primary screen; later changes come through the setters.
 */
#include "platform/device/DeviceInfo.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>

namespace platform {

namespace {
QString platformCode()
{
#if defined(Q_OS_ANDROID)
    return QStringLiteral("AND");
#elif defined(Q_OS_IOS)
    return QStringLiteral("IOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("WIN");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("MAC");
#else
    // Any system not tested for above also reports this code.
    return QStringLiteral("LNX");
#endif
}

QString systemMaker()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS) || defined(Q_OS_IOS)
    return QStringLiteral("Apple");
#elif defined(Q_OS_ANDROID)
    return QStringLiteral("Android");
#else
    return QStringLiteral("Linux");
#endif
}

QString languageCode()
{
    const QLocale::Language language = QLocale::system().language();
    // These two values name no real language, so the code is left empty.
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QString(QLatin1String(""));
    return QLocale::languageToCode(language);
}
} // namespace

// qVersion() gives the version of the Qt library loaded at run time, which can differ from the one
// built against.
DeviceInfo::DeviceInfo()
    : m_playerType(INSTALLED_APPLICATION),
      m_version(platformCode() + QLatin1Char(' ') + QString::fromLatin1(qVersion()).replace(QLatin1Char('.'), QLatin1Char(','))),
      m_os(QSysInfo::prettyProductName()),
      m_manufacturer(systemMaker()),
      m_language(languageCode())
{
    if (auto *screen = QGuiApplication::primaryScreen()) {
        m_dpi = screen->physicalDotsPerInch();
        // size() is in device-independent pixels: 1280x720 at a ratio of 1.5 gives 1920x1080.
        // Without a screen the size stays invalid and the dpi 0.
        m_resolution = screen->size() * screen->devicePixelRatio();
    }
}

} // namespace platform
