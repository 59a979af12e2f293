#pragma once

#include <QWidget>

namespace platform {

class Host;
class Stage;

// A transparent widget over a host's native components that paints the
// stage's child shown above them (Stage::aboveNatives()). It covers, and so
// takes the pointer over, only the areas of that child's shown children;
// elsewhere input reaches what lies below. The pointer input it receives is
// left to its parent, the host, which feeds it to the stage.
class AboveNativesLayer : public QWidget {
    Q_OBJECT
public:
    // The stage is not owned and must outlive the layer; the host places
    // the stage's pixels (Host::stageToNative()).
    AboveNativesLayer(Stage *stage, const Host *host, QWidget *parent);
    ~AboveNativesLayer() override;

    // The covered area in this widget's coordinates.
    QRegion coveredRegion() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Follows the stage's picture: new covered area, new painting.
    void refresh();

    Stage *m_stage;
    const Host *m_host;
};

} // namespace platform
