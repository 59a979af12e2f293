#pragma once

#include "wv/WvOptions.h"

#include <QImage>
#include <QString>

#include <optional>

class IWvBridge;
namespace platform {
class WebView;
}

// A web view host: a display container that stands in the display tree for
// one platform web view, keeps the view on its place on the root surface,
// hides it off screen and can freeze it into a still picture. It forwards
// the view's "locationChanging", "locationChange", "complete" and "error"
// events as WvEvents.
class IWv {
public:
    virtual ~IWv();

    // Creates the platform view at the host's place; default options when
    // none are given.
    virtual void create(const std::optional<WvOptions> &opt = std::nullopt) = 0;
    // Disposes the bridge (with `full`) and the platform view.
    virtual void dispose(bool full = true) = 0;
    virtual void loadUrl(const QString &url) = 0;
    // Shows `text` as a page of type "text/html".
    virtual void loadString(const QString &text) = 0;

    virtual qreal x() const = 0;
    virtual void setX(qreal x) = 0;
    virtual qreal y() const = 0;
    virtual void setY(qreal y) = 0;
    // The background's size; setting it resizes the background and the view.
    virtual qreal width() const = 0;
    virtual void setWidth(qreal w) = 0;
    virtual qreal height() const = 0;
    virtual void setHeight(qreal h) = 0;
    // The background's scale.
    virtual qreal scaleX() const = 0;
    virtual void setScaleX(qreal s) = 0;
    virtual qreal scaleY() const = 0;
    virtual void setScaleY(qreal s) = 0;

    // The host's bridge, created on first use.
    virtual IWvBridge *bridge() = 0;
    virtual bool freeze() const = 0;
    virtual void setFreeze(bool frozen) = 0;
    virtual bool visible() const = 0;
    virtual void setVisible(bool visible) = 0;
    // A picture of what the view shows.
    virtual QImage getBitmapData() = 0;
    // The view's current address; null without a view.
    virtual QString location() const = 0;

    // The platform view, from create to dispose; null otherwise.
    virtual platform::WebView *webView() const = 0;
};
