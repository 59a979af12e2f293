/*
 * Checks Common's static side: a network error call reaches its listener once with the action,
 * init() takes over a stage and its frame rate, and isEmulator() follows the device's
 * manufacturer.
 */
#include "Common.h"

#include "CustomEvent.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

TEST(CommonTest, NetworkErrorDialogEventCarriesTheAction)
{
    QObject owner, action;
    QVariant args;
    int fired = 0;
    Common::that().addEventListener(Common::SHOW_NETWORK_ERROR_DIALOG, &owner, [&](platform::Event &e) {
        ++fired;
        args = static_cast<CustomEvent &>(e).args();
    });
    // The listener has to run before this call returns, since no event loop turns in the test.
    Common::showNetworkErrorDialog(&action);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(args.value<QObject *>(), &action);
}

TEST(CommonTest, InitTakesTheSurfaceAndItsFrameRate)
{
    platform::Stage stage(QSize(10, 10));
    stage.setFrameRate(60);
    Common::init(&stage);
    EXPECT_EQ(Common::stage(), &stage);
    EXPECT_EQ(Common::frameRate(), 60);
}

TEST(CommonTest, EmulatorIsAWindowsManufacturer)
{
    testsupport::TestPlatform platform;
    const struct {
        const char *manufacturer;
        // The match ignores case and accepts part of a name, so "Some windows box" counts.
        bool emulator;
    } cases[] = {{"Windows", true}, {"Some windows box", true}, {"Linux", false}, {"", false}};
    for (const auto &c : cases) {
        platform.platform().device().setManufacturer(QString::fromLatin1(c.manufacturer));
        EXPECT_EQ(Common::isEmulator(), c.emulator) << c.manufacturer;
    }
}
