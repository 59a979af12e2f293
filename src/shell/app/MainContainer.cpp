#include "app/MainContainer.h"

#include "Assets.h"
#include "Common.h"
#include "IgnoringFailures.h"
#include "Int21g.h"
#include "app/FullScreenSpinner.h"
#include "app/data/DataArchive.h"

#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/tween/Tween.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTimer>

#include <cmath>
#include <exception>

using platform::Tween;

MainContainer *MainContainer::that()
{
    return s_that;
}

MainContainer::MainContainer(Startup startup, QObject *parent)
    : platform::DisplayContainer(parent), m_startup(std::move(startup))
{
    s_that = this;
    // The picture is decoded once the start-up has handed the event loop its
    // first waits, so that its decoding holds none of them up.
    m_background = new platform::Bitmap(QImage(), true);
    m_background->setCacheAsBitmap(true);
    if (const QString file = Assets::BgPortraitFile(); !file.isNull())
        QTimer::singleShot(0, this, [this, file] { m_background->setImage(QImage(file)); });
    m_desk = new platform::DisplayContainer;
    m_panels = new platform::DisplayContainer;
    m_desk->addChild(m_panels);
    m_superDesk = new platform::DisplayContainer;
    m_spinner = new FullScreenSpinner(1);
    addChild(m_background);
    addChild(m_desk);
    addChild(m_superDesk);
    addChild(m_spinner);
}

MainContainer::~MainContainer()
{
    dispose();
    // A container made later may have taken s_that over, and its pointer must survive the end of
    // this one.
    if (s_that == this)
        s_that = nullptr;
}

void MainContainer::init()
{
    m_spinner->setShow(1);
    // Dropping an earlier listener first lets init be called again without two polls running.
    stopPoll();
    platform::Stage *surface = stage() ? stage() : Common::stage();
    if (!surface)
        return;
    m_pollStage = surface;
    m_poll = surface->addEventListener(platform::Stage::ENTER_FRAME, this, [this](platform::Event &) {
        onStartupProcess();
    });
}

void MainContainer::stopPoll()
{
    if (m_pollStage && m_poll)
        m_pollStage->removeEventListener(m_poll);
    m_poll = 0;
    m_pollStage.clear();
}

void MainContainer::onStartupProcess()
{
    if (m_startup.downloadProgress)
        m_spinner->setProgress(m_startup.downloadProgress());
    if (!m_startup.dataReady || !m_startup.dataReady())
        return;
    // A newer configuration fetched earlier replaces the stored one before
    // any panel reads it.
    if (m_startup.dataArchive) {
        const std::shared_ptr<DataArchive> archive = m_startup.dataArchive();
        if (archive && archive->lastVersion() && archive->updateToLastVersion() && m_startup.storeDataArchive)
            m_startup.storeDataArchive(archive);
    }
    stopPoll();
    m_spinner->setProgress(-1);
    m_ready = true;
    showPanel(m_startup.firstPanel ? m_startup.firstPanel() : nullptr, QJsonValue::Null, FADE);
}

const QHash<QString, MainContainer::Transition> &MainContainer::transitions()
{
    static const QHash<QString, Transition> table{
        {FADE, &MainContainer::fadeIn},
        {ENTER_FROM_RIGHT, &MainContainer::enterFromRight},
        {ENTER_FROM_LEFT, &MainContainer::enterFromLeft},
        {ZOOMIN, &MainContainer::zoomIn},
    };
    return table;
}

void MainContainer::showPanel(std::unique_ptr<IPanel> panel, QJsonValue data, const QString &transition)
{
    stopTransition();
    // A showPanel call from inside init raises the counter past this value: if this call holds 5,
    // the nested one makes it 6, and the outer transition stops when it compares the two.
    const quint64 generation = ++m_generation;
    // The empty name is no name of the list, so it is not looked up.
    const Transition run = transition.isNull() ? &MainContainer::showAtOnce : transitions().value(transition);
    if (!panel || !panel->clip() || !run) {
        // The current panel stays; one that a stopped transition had begun
        // to take away comes back whole.
        if (m_current && !m_currentActive) {
            m_current->clip()->setAlpha(1);
            m_current->clip()->setX(0);
            setActive(m_current.get(), true);
        }
        // The rejected panel is destroyed with its unique_ptr on return; neither its init nor its
        // dispose has run.
        return;
    }
    (this->*run)(std::move(panel), std::move(data), generation);
}

void MainContainer::showAtOnce(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation)
{
    m_panels->addChild(panel->clip());
    if (m_current) {
        setActive(m_current.get(), false);
        retire(std::move(m_current));
    }
    // m_current is set before init runs, so a showPanel call from inside init finds this panel
    // there and can retire it.
    m_current = std::move(panel);
    m_currentActive = false;
    IPanel *shown = m_current.get();
    shown->init(data);
    // After a nested call `shown` may already be retired, so the generation is compared before the
    // pointer is used again.
    if (generation == m_generation)
        setActive(shown, true);
}

bool MainContainer::arrive(std::unique_ptr<IPanel> panel, const QJsonValue &data, quint64 generation)
{
    m_spinner->setShow(-1);
    m_panels->addChild(panel->clip());
    // m_next owns the panel before init runs; a nested showPanel then retires it through
    // stopTransition.
    m_next = std::move(panel);
    m_next->init(data);
    return generation == m_generation; // else the panel's init showed another panel
}

platform::DisplayContainer *MainContainer::leaveCurrent()
{
    if (!m_current)
        return nullptr;
    setActive(m_current.get(), false);
    return m_current->clip();
}

void MainContainer::fadeIn(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation)
{
    // The clip pointer is taken first because arrive takes the panel over.
    platform::DisplayContainer *clip = panel->clip();
    clip->setAlpha(0);
    if (!arrive(std::move(panel), data, generation))
        return;
    platform::DisplayContainer *leaving = leaveCurrent();
    Tween *tween = startTween(FADE_MS, false);
    if (leaving)
        tween->to(leaving, Tween::Property::Alpha, 0);
    tween->to(clip, Tween::Property::Alpha, 1);
    tween->start();
}

void MainContainer::enterFromRight(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation)
{
    slideIn(std::move(panel), data, generation, SLIDE_OFFSET);
}

void MainContainer::enterFromLeft(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation)
{
    // The arriving panel is told to leave its background out.
    if (data.isObject()) {
        QJsonObject record = data.toObject();
        record.insert(QStringLiteral("hideBackGround"), true);
        data = record;
    } else if (data.isNull() || data.isUndefined()) {
        // Null data become a new record; data of another kind, such as a string or an array, pass
        // through unchanged.
        data = QJsonObject{{QStringLiteral("hideBackGround"), true}};
    }
    slideIn(std::move(panel), data, generation, -SLIDE_OFFSET);
}

void MainContainer::slideIn(std::unique_ptr<IPanel> panel, const QJsonValue &data, quint64 generation, qreal from)
{
    platform::DisplayContainer *clip = panel->clip();
    clip->setX(from);
    if (!arrive(std::move(panel), data, generation))
        return;
    // With `from` at 1440 the leaving clip runs from 0 to -1440 while the new one runs from 1440
    // to 0, so they move side by side; -1440 mirrors this.
    platform::DisplayContainer *leaving = leaveCurrent();
    Tween *tween = startTween(SLIDE_MS, false);
    if (leaving)
        tween->to(leaving, Tween::Property::X, -from);
    tween->to(clip, Tween::Property::X, 0);
    tween->start();
}

void MainContainer::zoomIn(std::unique_ptr<IPanel> panel, QJsonValue data, quint64 generation)
{
    // The old panel goes at once; a picture of the new one on white grows in
    // from twice its size about the panel's centre, and the panel itself
    // shows at the end.
    if (m_current)
        retire(std::move(m_current));
    platform::DisplayContainer *clip = panel->clip();
    if (!arrive(std::move(panel), data, generation))
        return;
    clip->setVisible(false);
    const qreal w = clip->width(), h = clip->height();
    auto *picture = new platform::Bitmap(
        clip->drawToImage(QSize(int(std::ceil(w)), int(std::ceil(h))), {}, Qt::white), true);
    // The picture is centred on the holder's origin, so scaling the holder grows it about the
    // panel's centre. For a clip 400 wide the picture starts at -200 in a holder at 200: at scale
    // 2 it covers -200 to 600, at scale 1 exactly 0 to 400.
    picture->setPosition(-w / 2, -h / 2);
    auto *holder = new platform::DisplayContainer;
    holder->setMouseEnabled(false);
    holder->addChild(picture);
    holder->setPosition(w / 2, h / 2);
    holder->setScale(2);
    holder->setAlpha(0);
    m_panels->addChild(holder);
    m_zoomHolder = holder;
    Tween *tween = startTween(ZOOM_MS, true);
    tween->to(holder, Tween::Property::ScaleX, 1)
        .to(holder, Tween::Property::ScaleY, 1)
        .to(holder, Tween::Property::Alpha, 1);
    tween->start();
}

Tween *MainContainer::startTween(int ms, bool quadOut)
{
    m_tween = new Tween(ms, quadOut ? Tween::Easing::QuadOut : Tween::Easing::Linear, this);
    m_tween->onComplete([this] { completeTransition(); });
    return m_tween;
}

void MainContainer::dropTween()
{
    if (m_tween) {
        m_tween->stop();
        // This can run inside the tween's own completion callback, so the tween is deleted later
        // and not on the spot.
        m_tween->deleteLater();
        m_tween = nullptr;
    }
    if (m_zoomHolder) {
        m_panels->removeChild(m_zoomHolder);
        m_zoomHolder->deleteLater();
        m_zoomHolder.clear();
    }
}

void MainContainer::stopTransition()
{
    dropTween();
    // A panel stopped on its way in does not stay half shown.
    if (m_next)
        retire(std::move(m_next));
    m_spinner->setShow(0);
}

void MainContainer::completeTransition()
{
    dropTween();
    m_spinner->setShow(0);
    if (m_current)
        retire(std::move(m_current));
    m_current = std::move(m_next);
    // The flag still describes the panel that left; cleared, it lets setActive(true) reach the new
    // one.
    m_currentActive = false;
    if (m_current) {
        m_current->clip()->setVisible(true);
        setActive(m_current.get(), true);
    }
}

void MainContainer::setActive(IPanel *panel, bool active)
{
    if (panel == m_current.get()) {
        // A panel already leaving is not told again.
        if (m_currentActive == active)
            return;
        // The flag changes before the panel is told, so a call that comes back here from its
        // handler sees the new state.
        m_currentActive = active;
    }
    panel->setActive(active);
}

void MainContainer::retire(std::unique_ptr<IPanel> panel)
{
    if (!panel)
        return;
    ignoringFailures([&] { panel->dispose(); });
    ignoringFailures([&] { Int21g::removeChild(m_panels, panel->clip()); });
    std::shared_ptr<IPanel> doomed(std::move(panel));
    // The queued lambda shares ownership and so keeps the panel alive until the event loop runs
    // it. If this container is destroyed first, Qt discards the posted call and the panel goes
    // with it.
    QMetaObject::invokeMethod(this, [doomed] {}, Qt::QueuedConnection);
}

void MainContainer::dispose()
{
    ignoringFailures([&] {
        stopTransition();
        stopPoll();
        retire(std::move(m_current));
    });
}
