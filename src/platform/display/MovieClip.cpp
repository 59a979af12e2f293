/*
 * Builds a clip's timeline and shows one frame of it at a time. Frames and scenes are only ever
 * appended; successful gotos and the stage's tick end in enterFrame(), which sets the current
 * frame, swaps the content child and runs the frame's script. The tick finds clips through one
 * process-wide list kept by the constructor and destructor.
 */
#include "platform/display/MovieClip.h"

#include "platform/display/Stage.h"

#include <vector>

namespace platform {

namespace {
// Every live clip, for the stage's frame ticks.
std::vector<MovieClip *> &liveClips()
{
    static std::vector<MovieClip *> clips;
    return clips;
}
} // namespace

MovieClip::MovieClip(QObject *parent) : DisplayContainer(parent)
{
    m_frames.append(Frame{});
    m_scenes.append(Scene{QStringLiteral("Scene 1"), 1, 1, {}});
    liveClips().push_back(this);
}

MovieClip::~MovieClip()
{
    std::erase(liveClips(), this);
}

int MovieClip::addFrame(const QString &label, DisplayObject *content)
{
    if (content) {
        // Owned by the clip; shown only while one of its frames is current.
        if (content->displayParent())
            content->displayParent()->removeChild(content);
        content->setParent(this);
    }
    // New frames join the last scene only, so labels are stored in rising frame order, which
    // currentLabel() relies on.
    Scene &scene = m_scenes.last();
    int frame;
    if (!m_firstFrameBuilt) {
        m_firstFrameBuilt = true;
        m_frames[0] = Frame{label, content, {}};
        frame = 1;
    } else {
        m_frames.append(Frame{label, content, {}});
        frame = totalFrames();
        ++scene.numFrames;
    }
    if (!label.isEmpty())
        scene.labels.append(FrameLabel{label, frame});
    // True only when frame 1 has just been filled, since an appended frame's number is past
    // m_current. Entering it puts the new content on display.
    if (frame == m_current)
        enterFrame(m_current);
    return frame;
}

void MovieClip::addScene(const QString &name)
{
    // Only one call can rename. With addScene("Intro"), addScene("Game") and then addFrame(),
    // "Intro" keeps the empty frame 1 and "Game" starts at frame 2.
    if (!m_firstFrameBuilt && !m_sceneNamed) {
        m_scenes.first().name = name;
        m_sceneNamed = true;
        return;
    }
    m_sceneNamed = true;
    // The new scene begins with the next frame added; an empty first frame
    // stays in the first scene.
    m_firstFrameBuilt = true;
    m_scenes.append(Scene{name, totalFrames() + 1, 0, {}});
}

void MovieClip::addFrameScript(int frame, std::function<void()> script)
{
    if (frame >= 1 && frame <= totalFrames())
        m_frames[frame - 1].script = std::move(script);
}

const MovieClip::Scene &MovieClip::currentScene() const
{
    // Searches from the back for the latest scene already begun. With scenes starting at frames 1
    // and 4, frame 5 gives the second and frame 3 falls through to the first.
    for (qsizetype i = m_scenes.size() - 1; i > 0; --i) {
        if (m_scenes.at(i).numFrames > 0 && m_current >= m_scenes.at(i).firstFrame)
            return m_scenes.at(i);
    }
    return m_scenes.first();
}

QString MovieClip::currentLabel() const
{
    QString label;
    for (const FrameLabel &l : currentScene().labels) {
        if (l.frame <= m_current)
            label = l.name;
    }
    return label;
}

QString MovieClip::currentFrameLabel() const
{
    const QString &label = m_frames.at(m_current - 1).label;
    return label.isEmpty() ? QString() : label;
}

int MovieClip::frameOfLabel(const QString &label) const
{
    if (label.isEmpty())
        return 0;
    // Labels of the current scene first, as a timeline resolves them.
    for (const FrameLabel &l : currentScene().labels) {
        if (l.name == label)
            return l.frame;
    }
    for (const Scene &scene : m_scenes) {
        for (const FrameLabel &l : scene.labels) {
            if (l.name == label)
                return l.frame;
        }
    }
    return 0;
}

void MovieClip::play()
{
    m_playing = true;
    if (Stage *surface = stage())
        surface->wakeFrames();
}

void MovieClip::stop()
{
    m_playing = false;
}

bool MovieClip::gotoAndStop(int frame)
{
    // Set before the frame is entered, so a play() in that frame's script has the last word.
    m_playing = false;
    enterFrame(std::clamp(frame, 1, totalFrames()));
    return true;
}

bool MovieClip::gotoAndStop(const QString &label)
{
    const int frame = frameOfLabel(label);
    return frame > 0 && gotoAndStop(frame);
}

bool MovieClip::gotoAndPlay(int frame)
{
    m_playing = true;
    enterFrame(std::clamp(frame, 1, totalFrames()));
    return true;
}

bool MovieClip::gotoAndPlay(const QString &label)
{
    const int frame = frameOfLabel(label);
    return frame > 0 && gotoAndPlay(frame);
}

// Entering the frame that is already current leaves its content in place but runs its script
// again.
void MovieClip::enterFrame(int frame)
{
    const QPointer<DisplayObject> before = m_frames.at(m_current - 1).content;
    m_current = frame;
    const Frame &now = m_frames.at(frame - 1);
    if (before && before != now.content && before->displayParent() == this) {
        removeChild(before);
        // Off display, the content still needs the clip as its QObject parent, so that it is
        // deleted with the clip.
        before->setParent(this);
    }
    if (now.content && now.content->displayParent() != this)
        addChildAt(now.content, 0);
    invalidate();
    if (now.script) {
        // The script may change the timeline, so it runs on a copy.
        const std::function<void()> script = now.script;
        script();
    }
}

bool MovieClip::advanceClipsOn(Stage *stage)
{
    bool advanced = false;
    QList<QPointer<MovieClip>> playing;
    for (MovieClip *clip : liveClips()) {
        if (clip->m_playing && clip->totalFrames() > 1)
            playing.append(clip);
    }
    // Scripts run by enterFrame() may create, delete, stop or move clips. Hence the separate list
    // of guarded pointers, and the checks repeated just before each step.
    for (const QPointer<MovieClip> &clip : std::as_const(playing)) {
        if (clip && clip->m_playing && clip->stage() == stage) {
            // With 3 frames, 1 % 3 + 1 gives 2, and 3 % 3 + 1 wraps to 1.
            clip->enterFrame(clip->m_current % clip->totalFrames() + 1);
            advanced = true;
        }
    }
    return advanced;
}

} // namespace platform

#include "moc_MovieClip.cpp"
