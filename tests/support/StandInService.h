#pragma once

#include "social/QuarnServices.h"
#include "support/DevServiceProcess.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The stand-in web service running, a platform whose settings name it as the
// base address, and the services pointed at it for the fixture's life.
struct StandInService {
    DevServiceProcess process;
    std::unique_ptr<TestPlatform> platform;

    explicit StandInService(QStringList args = {}) : process(std::move(args))
    {
        EXPECT_TRUE(process.start());
        TestPlatform::Setup setup;
        setup.settingsIni = "base-url=" + process.baseUrl() + "\n";
        platform = std::make_unique<TestPlatform>(setup);
        QuarnServices::setBaseUrl(process.baseUrl());
    }
    ~StandInService() { QuarnServices::setBaseUrl(QString()); }
};

} // namespace testsupport
