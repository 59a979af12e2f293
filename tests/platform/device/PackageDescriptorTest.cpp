/*
 * Runs PackageDescriptor over a table of small XML documents and then over the shipped descriptor.
 * Elements are looked up in the namespace of the root. The table keeps two kinds of missing value
 * apart: an empty string when the document was read but lacks the element, and a null string when
 * the file is absent or not well-formed.
 */
#include "platform/device/PackageDescriptor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::PackageDescriptor;

namespace {
struct DescriptorCase {
    const char *name;
    const char *xml; // nullptr: no file
    QString version, id, aspectRatio, resolution;
};

QString fileWith(const QTemporaryDir &dir, const char *xml)
{
    // The path is returned even when xml is null and nothing was written, which gives the caller a
    // path to a file that does not exist.
    const QString path = dir.filePath(QStringLiteral("application.xml"));
    if (xml) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    return path;
}

// Empty but not null, unlike QString(), which stands in the table for an unreadable document.
const QString EMPTY = QStringLiteral("");
} // namespace

TEST(PackageDescriptorTest, ReadsElementsInTheDescriptorsOwnNamespace)
{
    const DescriptorCase cases[] = {
        {"ours",
         "<application xmlns='urn:brentola:application:1'><id> it.a.b </id><versionNumber>8.5.1</versionNumber>"
         "<initialWindow><aspectRatio>landscape</aspectRatio><requestedDisplayResolution>high"
         "</requestedDisplayResolution></initialWindow></application>",
         "8.5.1", "it.a.b", "landscape", "high"},
        // Whatever namespace the root is in is the one looked up.
        {"other namespace",
         "<a:application xmlns:a='urn:other:2'><a:versionNumber>2</a:versionNumber><a:initialWindow>"
         "<a:aspectRatio>portrait</a:aspectRatio></a:initialWindow></a:application>",
         "2", EMPTY, "portrait", EMPTY},
        // Elements of a foreign namespace do not count.
        {"foreign elements",
         "<application xmlns='urn:brentola:application:1' xmlns:x='urn:x'><x:versionNumber>9</x:versionNumber>"
         "<initialWindow><x:aspectRatio>portrait</x:aspectRatio></initialWindow></application>",
         EMPTY, EMPTY, EMPTY, EMPTY},
        {"no initialWindow", "<application xmlns='urn:brentola:application:1'><versionNumber>1</versionNumber></application>",
         "1", EMPTY, EMPTY, EMPTY},
        {"not well-formed", "<application xmlns='urn:brentola:application:1'><versionNumber>1</application>",
         QString(), QString(), QString(), QString()},
        {"no file", nullptr, QString(), QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each row; with a shared one, the "no file" row would find the
        // application.xml left by the row before.
        QTemporaryDir dir;
        const PackageDescriptor d(fileWith(dir, c.xml));
        EXPECT_EQ(d.versionNumber(), c.version);
        // QString compares null and empty as equal, so the line above would accept either.
        // Comparing isNull() as well tells a missing element from an unreadable document.
        EXPECT_EQ(d.versionNumber().isNull(), c.version.isNull());
        EXPECT_EQ(d.id(), c.id);
        EXPECT_EQ(d.aspectRatio(), c.aspectRatio);
        EXPECT_EQ(d.aspectRatio().isNull(), c.aspectRatio.isNull());
        EXPECT_EQ(d.requestedDisplayResolution(), c.resolution);
    }
}

TEST(PackageDescriptorTest, ShippedDescriptorIsReadable)
{
    const PackageDescriptor d(QStringLiteral(BRENTOLA_SOURCE_DIR "/package/application.xml"));
    EXPECT_FALSE(d.versionNumber().isEmpty());
    EXPECT_FALSE(d.id().isEmpty());
}
