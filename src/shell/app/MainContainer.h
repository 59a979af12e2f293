#pragma once

#include "app/IPanel.h"

#include "platform/display/DisplayContainer.h"

#include <QHash>
#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class DataArchive;
class FullScreenSpinner;

namespace platform {
class Bitmap;
class Tween;
} // namespace platform

// The root of everything the application shows, on the design canvas:
// the portrait background, the desk with the panels, superDesk for screens
// above all panels, and the spinner. After init it shows the spinner until
// the local data are ready, adopts a pending newer configuration and shows
// the first panel with a fade; then it switches panels with an animated
// transition or none.
class MainContainer : public platform::DisplayContainer {
    Q_OBJECT
public:
    static inline const QString FADE = QStringLiteral("fade");
    static inline const QString ENTER_FROM_RIGHT = QStringLiteral("enterFromRight");
    static inline const QString ENTER_FROM_LEFT = QStringLiteral("enterFromLeft");
    static inline const QString ZOOMIN = QStringLiteral("zoomin");
    // The slide offset: the width of the portrait canvas, in either
    // orientation.
    static constexpr qreal SLIDE_OFFSET = 1440;
    static constexpr int FADE_MS = 500;
    static constexpr int SLIDE_MS = 250;
    static constexpr int ZOOM_MS = 500;

    // What the start-up poll needs of the rest of the application.
    struct Startup {
        std::function<bool()> dataReady;
        // The stored configuration, which may hold a pending newer version.
        std::function<std::shared_ptr<DataArchive>()> dataArchive;
        // Keeps and writes the stored configuration after an adoption.
        std::function<void(std::shared_ptr<DataArchive>)> storeDataArchive;
        std::function<std::unique_ptr<IPanel>()> firstPanel;
    };

    // The container made last and still alive.
    static MainContainer *that();

    explicit MainContainer(Startup startup, QObject *parent = nullptr);
    ~MainContainer() override;

    // Shows the spinner and starts the per-frame start-up poll.
    void init();
    // True once the first panel has been requested after the data became
    // ready.
    bool ready() const { return m_ready; }

    // Shows `panel`, handing `data` to its init, with the transition named
    // (null: at once). A name outside the list only stops a running
    // transition, and the panel is dropped without being shown.
    void showPanel(std::unique_ptr<IPanel> panel, QJsonValue data = QJsonValue::Null,
                   const QString &transition = QString());
    // Stops any transition and the start-up poll, disposes the panels and
    // forgets them.
    void dispose();

    IPanel *currentPanel() const { return m_current.get(); }
    platform::DisplayContainer *panels() const { return m_panels; }
    platform::DisplayContainer *superDesk() const { return m_superDesk; }
    FullScreenSpinner *spinner() const { return m_spinner; }

private:
    // One transition: it shows the panel and starts its animation, if any.
    // `generation` tells whether the panel's init showed another panel.
    using Transition = void (MainContainer::*)(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation);
    // The animated transitions by name.
    static const QHash<QString, Transition> &transitions();
    void showAtOnce(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation);
    void fadeIn(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation);
    void enterFromRight(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation);
    void enterFromLeft(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation);
    void zoomIn(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation);
    // The clip enters from x = `from` while the current one leaves the other way.
    void slideIn(std::unique_ptr<IPanel> panel, const QJsonValue &data, quint64 generation, qreal from);
    // Blocks input, adds the arriving clip on top and calls the panel's init;
    // false when that init showed another panel.
    bool arrive(std::unique_ptr<IPanel> panel, const QJsonValue &data, quint64 generation);
    // Sets the current panel inactive; its clip, or null without one.
    platform::DisplayContainer *leaveCurrent();

    void onStartupProcess();
    void stopPoll();
    // Stops and forgets the tween and removes the zoom holder.
    void dropTween();
    void stopTransition();
    void completeTransition();
    // Starts a transition tween of `ms` that runs the completion step.
    platform::Tween *startTween(int ms, bool quadOut);
    void setActive(IPanel *panel, bool active);
    // Disposes the panel, takes its clip out and destroys it once the
    // current event is over (it may be the panel whose handler called us).
    void retire(std::unique_ptr<IPanel> panel);

    static inline MainContainer *s_that = nullptr;

    Startup m_startup;
    platform::Bitmap *m_background;
    platform::DisplayContainer *m_desk;
    platform::DisplayContainer *m_panels;
    platform::DisplayContainer *m_superDesk;
    FullScreenSpinner *m_spinner;

    bool m_ready = false;
    quint64 m_poll = 0;
    QPointer<platform::DisplayContainer> m_pollStage;
    std::unique_ptr<IPanel> m_current;
    bool m_currentActive = false;
    std::unique_ptr<IPanel> m_next;
    platform::Tween *m_tween = nullptr;
    QPointer<platform::DisplayContainer> m_zoomHolder;
    // Counts showPanel calls, so a call made from inside a panel's init
    // is noticed by the outer one.
    quint64 m_generation = 0;
};
