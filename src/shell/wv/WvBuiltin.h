#pragma once

#include "wv/WvAbstract.h"

// A host on the built-in web view; its bridge is a WvBuiltinBridge. The
// view takes only the mediaPlaybackRequiresUserAction option.
class WvBuiltin : public WvAbstract {
    Q_OBJECT
public:
    explicit WvBuiltin(const Bounds &bounds = {}, QObject *parent = nullptr);

protected:
    std::unique_ptr<platform::WebView> createView(const QRect &rect, const WvOptions &options) override;
    std::unique_ptr<WvAbstractBridge> createBridge() override;
};
