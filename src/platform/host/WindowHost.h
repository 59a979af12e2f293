#pragma once

#include "platform/host/Host.h"

#include <QHash>
#include <QString>
#include <QWidget>

namespace platform {

// The desktop host: a window that paints the stage one stage pixel per
// device pixel, or scaled down to fit when the stage is larger than the
// screen's free area; resizing the window scales the whole picture (the
// stage keeps its size) to fit it, centred on black. It repaints the stage
// whenever it changes, feeds it mouse (and touch,
// as the mouse) and keys, and shows the pointing hand the stage asks for.
// Escape and the platform's back
// key both reach the stage as Stage::BACK_KEY, even while a native
// component has the focus (as the back key does on a phone); other keys
// keep Qt's codes and reach the stage when the window itself has the focus;
// their releases, with the character typed, reach it whatever in the window
// has the focus (a page in a web view included), as a phone's hardware
// keyboard's do. Native components are children of a transparent layer over
// the painting; pointer input that they do not take falls through to the
// stage. The stage's child shown above native components is painted in a
// layer over them (AboveNativesLayer).
class WindowHost : public QWidget, public Host {
    Q_OBJECT
public:
    // The stage is not owned and must outlive the host.
    explicit WindowHost(Stage *stage, QWidget *parent = nullptr);
    ~WindowHost() override;

    Stage *stage() const override { return m_stage; }
    QWidget *nativeParent() const override { return m_nativeLayer; }
    QTransform stageToNative() const override;

    // The stage key code for a Qt key.
    static int stageKeyCode(int qtKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPointF toStage(QPointF widgetPos) const;
    // Passes a key on to the stage; false when it is not for the stage.
    bool forwardKey(QKeyEvent *event);
    // The character a key gave when it went down. Window systems report the
    // release of a shifted key that comes after the shift's own release with
    // the unshifted character ("-" for a typed "_"); the stage gets the one
    // that was typed.
    QString typedText(const QKeyEvent *event);
    void updateCursor(bool hand);

    Stage *m_stage;
    QWidget *m_nativeLayer;
    QWidget *m_aboveLayer;
    int m_wheelRemainder = 0;
    // Device pixels per stage pixel, and where the stage's top-left corner
    // shows.
    qreal m_scale = 1;
    QPointF m_offset;
    // Text of each key that is down, by its native scan code.
    QHash<quint32, QString> m_pressedText;
};

} // namespace platform
