#pragma once

#include "wv/WvAbstract.h"

// A host on the native web view component; its bridge is a WvNativeBridge.
class WvNative : public WvAbstract {
    Q_OBJECT
public:
    explicit WvNative(const Bounds &bounds = {}, QObject *parent = nullptr);

protected:
    std::unique_ptr<platform::WebView> createView(const QRect &rect, const WvOptions &options) override;
    std::unique_ptr<WvAbstractBridge> createBridge() override;
};
