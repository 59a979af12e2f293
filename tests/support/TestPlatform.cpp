#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>

namespace testsupport {

QString TestPlatform::descriptorXml(const QString &aspectRatio, const QString &displayResolution,
                                    const QString &versionNumber, const QString &id)
{
    auto element = [](const QString &name, const QString &value) {
        // Null drops the element, while an empty but non-null value still gives an element with no
        // text. Both values go in with one arg() call, so a "%1" inside a value is not substituted
        // again.
        return value.isNull() ? QString() : QStringLiteral("<%1>%2</%1>").arg(name, value);
    };
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<application xmlns=\"urn:brentola:application:1\">%1%2"
                          "<initialWindow>%3%4</initialWindow></application>\n")
        .arg(element(QStringLiteral("id"), id), element(QStringLiteral("versionNumber"), versionNumber),
             element(QStringLiteral("aspectRatio"), aspectRatio),
             element(QStringLiteral("requestedDisplayResolution"), displayResolution));
}

TestPlatform::TestPlatform() : TestPlatform(Setup()) {}

TestPlatform::TestPlatform(const Setup &setup)
{
    QDir(m_root.path()).mkpath(QStringLiteral("app"));
    if (!setup.descriptor.isNull())
        testsupport::writeFile(path(QStringLiteral("app/application.xml")), setup.descriptor.toUtf8());
    if (!setup.settingsIni.isNull())
        testsupport::writeFile(path(QStringLiteral("app/settings.ini")), setup.settingsIni.toUtf8());
    if (setup.machineId)
        testsupport::writeFile(path(QStringLiteral("machine-id")), *setup.machineId);

    platform::Platform::Options options;
    options.applicationDirectory = path(QStringLiteral("app"));
    options.storageDirectory = setup.storageDirectory.isEmpty() ? path(QStringLiteral("storage")) : setup.storageDirectory;
    options.cacheDirectory = path(QStringLiteral("cache"));
    options.machineIdPath = path(QStringLiteral("machine-id"));
    // The machine's and the user's settings files stay out of tests.
    options.settingsFiles = {path(QStringLiteral("etc/settings.ini")), path(QStringLiteral("config/settings.ini"))};
    options.offline = setup.offline;
    options.debugger = setup.debugger;
    options.launchParameters = setup.launchParameters;
    m_platform = std::make_unique<platform::Platform>(options);
}

// Members go in reverse order: the platform is destroyed before its temporary folder is removed.
TestPlatform::~TestPlatform() = default;

} // namespace testsupport
