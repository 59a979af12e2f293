#pragma once

#include "wv/IWv.h"
#include "wv/WvOptions.h"

#include "Size.h"

#include "platform/display/DisplayContainer.h"

#include <QPointer>
#include <QRect>
#include <QRectF>

#include <memory>
#include <variant>

class WvAbstractBridge;
namespace platform {
class Bitmap;
class Shape;
class WebViewEvent;
} // namespace platform

// What both host kinds share: the background that gives the host its size,
// the view port (the host's bounds in root-surface coordinates), hiding,
// freezing and forwarding of the view's events. WvFactory picks the kind.
class WvAbstract : public platform::DisplayContainer, public IWv {
    Q_OBJECT
public:
    // A rectangle, a size, or nothing (a 100 by 100 opaque green square).
    using Bounds = std::variant<std::monostate, QRectF, Size>;

    // The x and y a hidden or frozen view is moved to.
    static constexpr int OFF_SCREEN = 5000;

    ~WvAbstract() override;

    void create(const std::optional<WvOptions> &opt = std::nullopt) override;
    void dispose(bool full = true) override;
    void loadUrl(const QString &url) override;
    void loadString(const QString &text) override;

    qreal x() const override { return DisplayContainer::x(); }
    void setX(qreal x) override;
    qreal y() const override { return DisplayContainer::y(); }
    void setY(qreal y) override;
    qreal width() const override;
    void setWidth(qreal w) override;
    qreal height() const override;
    void setHeight(qreal h) override;
    qreal scaleX() const override;
    void setScaleX(qreal s) override;
    qreal scaleY() const override;
    void setScaleY(qreal s) override;

    IWvBridge *bridge() override;
    bool freeze() const override { return _freeze != nullptr; }
    void setFreeze(bool frozen) override;
    bool visible() const override { return isVisible(); }
    void setVisible(bool visible) override;
    QImage getBitmapData() override;
    QString location() const override;
    platform::WebView *webView() const override { return m_view.get(); }

    // The host's bounds with all its children, in root-surface coordinates.
    QRect viewPort() const;

protected:
    explicit WvAbstract(const Bounds &bounds, QObject *parent = nullptr);

    // The kind's platform view at `rect`.
    virtual std::unique_ptr<platform::WebView> createView(const QRect &rect, const WvOptions &options) = 0;
    virtual std::unique_ptr<WvAbstractBridge> createBridge() = 0;

private:
    // Stops listening to the view, disposes of it and frees it.
    void releaseView();
    void applyViewPort(const QRect &rect);
    void applyIfLive();
    QRect hiddenViewPort() const;
    void forward(platform::WebViewEvent &e);

    platform::Shape *_bk;
    platform::Bitmap *_freeze = nullptr;
    std::unique_ptr<WvAbstractBridge> _bridge;
    std::unique_ptr<platform::WebView> m_view;
};
