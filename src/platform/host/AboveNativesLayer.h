#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

class DisplayObject;
class Host;
class Stage;

// Transparent widgets over a host's native components that show the
// stage's child shown above them (Stage::aboveNatives()). The picture is
// drawn by a sibling widget that covers the areas of that child's shown
// children and lets every press through; this widget takes the pointer
// only where an object of that child takes pointer input (a window's drop
// shadow, a shape of a container that takes no input, does not), and
// elsewhere input reaches what lies below. The pointer input it receives is
// left to its parent, the host, which feeds it to the stage.
class AboveNativesLayer : public QWidget {
    Q_OBJECT
public:
    // The stage is not owned and must outlive the layer; the host places
    // the stage's pixels (Host::stageToNative()).
    AboveNativesLayer(Stage *stage, const Host *host, QWidget *parent);
    ~AboveNativesLayer() override;

    // The area the picture covers, in this widget's coordinates.
    QRegion coveredRegion() const;
    // The area that takes the pointer, in this widget's coordinates.
    QRegion inputRegion() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Follows the stage's picture: new covered and input areas, new painting.
    void refresh();
    QRegion toWidget(const QRectF &stageRect) const;
    QRegion takesPointer(const DisplayObject *object) const;

    Stage *m_stage;
    const Host *m_host;
    QPointer<QWidget> m_picture; // a sibling: the host may delete it first
};

} // namespace platform
