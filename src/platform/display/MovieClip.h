#pragma once

#include "platform/display/DisplayContainer.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {

class Stage;

// A container with a timeline of frames, numbered from 1 across the whole
// clip and grouped into scenes. A frame can carry a label, a content object
// (shown under the code-added children only while that frame is current; the
// same object may serve several frames) and a script run on entering it.
// A playing clip advances one frame on every frame tick of the stage it is
// on, looping to frame 1 after the last; a clip of one frame stays put.
//
// A clip built in code starts as one scene ("Scene 1") with one empty frame;
// the first addFrame() fills that frame, later ones append.
class MovieClip : public DisplayContainer {
    Q_OBJECT
public:
    struct FrameLabel {
        QString name;
        int frame = 1;
    };
    struct Scene {
        QString name;
        int firstFrame = 1;
        int numFrames = 1;
        QList<FrameLabel> labels;
    };

    explicit MovieClip(QObject *parent = nullptr);
    ~MovieClip() override;

    // Building. The clip takes ownership of `content`. Returns the frame's
    // number.
    int addFrame(const QString &label = QString(), DisplayObject *content = nullptr);
    // Starts a new scene for the frames added next (or names the first one
    // while it has no frame of its own yet).
    void addScene(const QString &name);
    // Replaces the script of a frame; an empty function removes it.
    void addFrameScript(int frame, std::function<void()> script);

    int currentFrame() const { return m_current; }
    int totalFrames() const { return int(m_frames.size()); }
    // The label of the current frame or the nearest labelled frame before
    // it in the current scene; null when there is none.
    QString currentLabel() const;
    // The label of exactly the current frame; null when it has none.
    QString currentFrameLabel() const;
    // The labels of the current scene, in frame order.
    QList<FrameLabel> currentLabels() const { return currentScene().labels; }
    const Scene &currentScene() const;
    const QList<Scene> &scenes() const { return m_scenes; }

    bool isPlaying() const { return m_playing; }
    void play();
    void stop();
    // A frame number is clamped to the timeline. A label that no frame of
    // the clip has changes nothing and gives false.
    bool gotoAndStop(int frame);
    bool gotoAndStop(const QString &label);
    bool gotoAndPlay(int frame);
    bool gotoAndPlay(const QString &label);

    // Whether the clip acts as an enabled button (read by button helpers).
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }

    // Advances every playing clip on `stage` by one frame; the stage calls
    // it on each frame tick. False when none was playing there.
    static bool advanceClipsOn(Stage *stage);

private:
    struct Frame {
        QString label;
        QPointer<DisplayObject> content;
        std::function<void()> script;
    };

    int frameOfLabel(const QString &label) const;
    void enterFrame(int frame);

    QList<Frame> m_frames;
    QList<Scene> m_scenes;
    int m_current = 1;
    bool m_playing = true;
    bool m_enabled = true;
    bool m_firstFrameBuilt = false;
    bool m_sceneNamed = false;
};

} // namespace platform
