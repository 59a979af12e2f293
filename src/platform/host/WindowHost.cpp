#include "platform/host/WindowHost.h"

#include "platform/display/Stage.h"
#include "platform/host/AboveNativesLayer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace platform {

WindowHost::WindowHost(Stage *stage, QWidget *parent)
    : QWidget(parent), m_stage(stage), m_nativeLayer(new QWidget(this)),
      m_aboveLayer(new AboveNativesLayer(stage, this, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The layer paints nothing and ignores the pointer, so the painting
    // shows through and unclaimed pointer input reaches this widget.
    m_nativeLayer->setMouseTracking(true);
    m_nativeLayer->setFocusPolicy(Qt::NoFocus);

    // A stage larger than the screen's free area shows scaled down, with
    // room for the window's frame.
    const QSizeF oneToOne = QSizeF(stage->fullScreenSize()) / devicePixelRatioF();
    qreal fit = 1;
    if (const QScreen *s = screen()) {
        const QSizeF free = s->availableGeometry().size();
        if (oneToOne.width() > free.width() || oneToOne.height() > free.height())
            fit = 0.95 * std::min(free.width() / oneToOne.width(), free.height() / oneToOne.height());
    }
    m_scale = fit;
    resize((oneToOne * fit).toSize());
    m_nativeLayer->setGeometry(rect());
    m_aboveLayer->setGeometry(rect());

    connect(stage, &Stage::changed, this, qOverload<>(&QWidget::update));
    connect(stage, &Stage::handCursorChanged, this, &WindowHost::updateCursor);
    qApp->installEventFilter(this);
}

WindowHost::~WindowHost() = default;

int WindowHost::stageKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Back:
    case Qt::Key_Escape:
        return Stage::BACK_KEY;
    case Qt::Key_PageUp:
        // Qt's code for it is the stage's back key code; it must not end
        // the app, so it is not passed on.
        return 0;
    default:
        return qtKey;
    }
}

void WindowHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_offset.x() > 0 || m_offset.y() > 0)
        painter.fillRect(rect(), Qt::black);
    painter.setTransform(stageToNative());
    m_stage->render(painter);
}

void WindowHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The whole stage fits the window, centred. Native components follow:
    // their parent's resize places and zooms them again, which a shown
    // window delivers at once, so the new scale comes first.
    const qreal ratio = devicePixelRatioF();
    const QSizeF stageSize = m_stage->fullScreenSize();
    m_scale = std::min(width() * ratio / stageSize.width(), height() * ratio / stageSize.height());
    const QSizeF shown = stageSize * m_scale / ratio;
    m_offset = QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    m_nativeLayer->setGeometry(rect());
    m_aboveLayer->setGeometry(rect());
    update();
}

QTransform WindowHost::stageToNative() const
{
    const qreal s = m_scale / devicePixelRatioF();
    return QTransform(s, 0, 0, s, m_offset.x(), m_offset.y());
}

QPointF WindowHost::toStage(QPointF widgetPos) const
{
    return stageToNative().inverted().map(widgetPos);
}

void WindowHost::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_stage->pointerDown(toStage(event->position()));
}

void WindowHost::mouseMoveEvent(QMouseEvent *event)
{
    m_stage->pointerMove(toStage(event->position()));
}

void WindowHost::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Touches arrive as mouse events that Qt made from them.
    const bool touch = event->pointingDevice() && event->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen;
    m_stage->pointerUp(toStage(event->position()), touch);
}

void WindowHost::wheelEvent(QWheelEvent *event)
{
    // One notch (120 eighths of a degree) scrolls the system's line count;
    // the remainder of finer wheels is kept for the next turn.
    m_wheelRemainder += event->angleDelta().y() * QApplication::wheelScrollLines();
    const int lines = m_wheelRemainder / 120;
    m_wheelRemainder -= lines * 120;
    if (lines)
        m_stage->pointerWheel(toStage(event->position()), lines);
}

void WindowHost::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_stage->pointerLeave();
}

bool WindowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nativeLayer && event->type() == QEvent::Wheel) {
        // Qt passes only real wheel turns on to parents; take them from the
        // layer (which has this widget's geometry) directly.
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    // Each press is seen here first, by the widget that gets it.
    if (event->type() == QEvent::KeyPress && key->nativeScanCode() != 0 && !key->isAutoRepeat()
        && (widget == this || widget == QApplication::focusWidget()))
        m_pressedText.insert(key->nativeScanCode(), key->text());
    if (stageKeyCode(key->key()) == Stage::BACK_KEY)
        return forwardKey(key);
    // A release in a native component with the focus (the first widget
    // that gets it) is passed on and still handled there.
    if (event->type() == QEvent::KeyRelease && widget != this && widget == QApplication::focusWidget())
        forwardKey(key);
    return false;
}

bool WindowHost::forwardKey(QKeyEvent *event)
{
    const int code = stageKeyCode(event->key());
    if (!code)
        return false;
    const QString text = typedText(event);
    const uint charCode = text.isEmpty() ? 0 : text.at(0).unicode();
    if (event->type() == QEvent::KeyPress)
        m_stage->keyDown(code, charCode);
    else
        m_stage->keyUp(code, charCode);
    return true;
}

QString WindowHost::typedText(const QKeyEvent *event)
{
    if (event->type() != QEvent::KeyRelease || event->isAutoRepeat())
        return event->text();
    const auto pressed = m_pressedText.constFind(event->nativeScanCode());
    if (pressed == m_pressedText.constEnd())
        return event->text();
    const QString text = *pressed;
    m_pressedText.erase(pressed);
    return text;
}

void WindowHost::keyPressEvent(QKeyEvent *event)
{
    if (!forwardKey(event))
        QWidget::keyPressEvent(event);
}

void WindowHost::keyReleaseEvent(QKeyEvent *event)
{
    // A release that a focused native component left to its parents has
    // been passed on already.
    QWidget *focus = QApplication::focusWidget();
    const bool passedOn = focus && focus != this && isAncestorOf(focus);
    if (passedOn || !forwardKey(event))
        QWidget::keyReleaseEvent(event);
}

void WindowHost::updateCursor(bool hand)
{
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

} // namespace platform

#include "moc_WindowHost.cpp"
