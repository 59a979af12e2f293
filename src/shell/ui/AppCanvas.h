#pragma once

#include "ui/IAppCanvas.h"
#include "ui/LoadingPanel.h"
#include "ui/ModalContainer.h"

#include "platform/app/LaunchInfo.h"
#include "platform/display/DisplayContainer.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class AppContext;

namespace platform {
class Event;
class Stage;
} // namespace platform

// The root of an application built on the legacy frame. It builds the
// application context, shows its loading panel as soon as it reaches the
// root surface, then waits, frame by frame, until the configuration is
// settled and starts the application through the hooks a subclass fills
// in. It offers a modal dialog layer over a backdrop, a loading panel, a
// restart event and a mouse cursor.
//
// The start-up poll runs on the frame ticks of the surface the canvas
// reached, so a canvas may be built before the application knows its
// surface.
class AppCanvas : public platform::DisplayContainer, public IAppCanvas {
    Q_OBJECT
public:
    static inline const QString APPLICATION_RESTART = QStringLiteral("AppCanvas.Application.Restart");
    // The page function that hides a hosting page's own loading indicator.
    static inline const QString PAGE_SHOW_LOADING = QStringLiteral("ApplicationScript.JsExternalShowLoading");

    // Without launch information the canvas uses the program's own.
    explicit AppCanvas(const std::optional<platform::LaunchInfo> &launchInfo = std::nullopt,
                       const QString &defaultConfigPath = QStringLiteral("xml/config.xml"), bool showLoading = true,
                       QObject *parent = nullptr);
    ~AppCanvas() override;

    // The last canvas built, while it lives.
    static AppCanvas *Canvas();

    AppContext &Ctx() const { return *m_ctx; }
    // The launch information given, else the program's; none without a
    // platform.
    const std::optional<platform::LaunchInfo> &launchInfo() const override { return m_launchInfo; }
    // The content layer, the canvas's first child.
    platform::DisplayContainer *MainContainer() const override { return m_mainContainer; }
    LoadingPanel *Loading() const { return m_loading; }
    ModalContainer *modalLayer() const { return m_modal; }
    platform::DisplayObject *modalDialog() const { return m_dialog; }
    // (0, 0) and the root surface's size; the canvas's own size when it is
    // not on the surface.
    QRectF ApplicationContainerSize() const;

    // Fires APPLICATION_RESTART on the root surface.
    void PostApplicationRestartEvent() override;

    // Closes any other open dialog; then shows `dialog` (the layer owns it) on the
    // modal layer, which goes to the top of the root surface under the
    // loading panel, dimmed with `dim`, the dialog centred with `centre`.
    void OpenModalDialog(platform::DisplayObject *dialog, bool dim = false, bool centre = true);
    // Removes (and destroys) the dialog and hides the modal layer.
    void CloseModalDialog();
    // Brings the loading panel to the top of the root surface and shows or
    // hides it.
    void LoadingShow(bool show, bool showAnimation = true, const QString &text = QString()) override;

    // A clip that follows the pointer in place of the system pointer (the
    // canvas owns it); null for none, which restores the automatic pointer.
    void setMouseCursor(platform::DisplayObject *clip);
    // A system pointer by name: "arrow", "button" or "hand", "ibeam",
    // "wait", "cross", "move"; "auto" or an unknown name gives the automatic
    // pointer.
    void setMouseCursor(const QString &cursorName);

    // Stops the start-up poll (for good); reaching the surface still shows
    // the loading panel.
    void dispose();

protected:
    virtual void onApplicationStart() {}
    virtual void onApplicationRestart() {}

private:
    platform::Stage *surface() const;
    void onAddedToStage();
    void onFrame();
    void onReachedSurface();
    void followPointer(platform::Event &event);
    void placeCursorClip();
    void releaseCursorClip();
    void setSystemCursor(std::optional<Qt::CursorShape> shape);

    std::optional<platform::LaunchInfo> m_launchInfo;
    platform::DisplayContainer *m_mainContainer;
    QPointer<ModalContainer> m_modal;
    QPointer<LoadingPanel> m_loading;
    QPointer<platform::DisplayObject> m_dialog;
    std::unique_ptr<AppContext> m_ctx;
    bool m_showLoading;
    bool m_centreDialog = true;
    bool m_reachedSurface = false;
    bool m_polling = true; // until disposed or started
    QPointer<platform::Stage> m_pollStage;
    quint64 m_poll = 0;

    QPointer<platform::DisplayObject> m_cursorClip;
    QString m_cursorName;
    QPointer<platform::Stage> m_cursorStage;
    quint64 m_cursorFollow = 0;
    bool m_overrideCursor = false;
};
