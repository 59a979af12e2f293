/*
 * Gathers the page's errors and draws them as one text over the whole stage. add() logs, counts
 * and stores an error, then shows the overlay and lays the text out anew; close() forgets them all
 * and takes the overlay off its parent. Being shown means having a parent, with no flag beside it.
 * The key listener stays on the stage after closing, so its handler has to check for that itself.
 */
#include "app/panels/fullViewPanel/ErrorOverlay.h"

#include "platform/Log.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/webview/WebView.h"

#include <algorithm>

namespace {
constexpr quint32 BACKGROUND = 0x1E0A0A;
constexpr quint32 TEXT = 0xFFE8E8;
// Ahead of the app's own back-key listener.
constexpr int KEY_PRIORITY = 100;
} // namespace

ErrorOverlay::ErrorOverlay(QObject *parent)
    : DisplayContainer(parent), m_back(new platform::Shape), m_text(new platform::TextField)
{
    setName(QStringLiteral("errorOverlay"));
    addChild(m_back);
    m_text->setMultiline(true);
    m_text->setWordWrap(true);
    m_text->setTextColor(TEXT);
    m_text->setFontFamily(QStringLiteral("DejaVu Sans Mono"), QFont::Monospace);
    // The text covers nearly the whole overlay and must not take the click that closes it.
    m_text->setMouseEnabled(false);
    addChild(m_text);
    addEventListener(platform::MouseEvent::CLICK, this, [this](platform::Event &) { close(); });
}

ErrorOverlay::~ErrorOverlay()
{
    // The pointer is null when the stage went first, and then there is nothing to take off.
    if (m_stage)
        m_stage->removeEventListener(platform::KeyboardEvent::KEY_DOWN, this, &ErrorOverlay::onKeyDown);
}

void ErrorOverlay::add(platform::Stage *stage, const QString &message, const QString &place, const QString &stack)
{
    // The page's line has the whole message already: this one says it shows.
    platform::Log::line(QStringLiteral("error overlay: %1%2")
                            .arg(place.isEmpty() ? QString() : place + QStringLiteral(": "),
                                 platform::WebView::oneLine(message).left(MAX_LOGGED)));
    // Every error counts, but only the first MAX_SHOWN are stored: after a seventh, m_count is 7
    // with 5 entries, and layOut() writes "and 2 more".
    ++m_count;
    if (m_entries.size() < MAX_SHOWN) {
        QString entry = message;
        if (!place.isEmpty())
            entry += QStringLiteral("\n    at ") + place;
        // The stack's first line repeats the message.
        QStringList frames = stack.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        frames.removeIf([](const QString &l) { return !l.trimmed().startsWith(QLatin1String("at ")); });
        if (!frames.isEmpty())
            entry += QLatin1Char('\n') + frames.join(QLatin1Char('\n'));
        m_entries.append(entry);
    }
    // The error stays stored, so the next add() that has a stage shows it too, unless close()
    // comes between.
    if (!stage)
        return;
    // The key listener is added once for a stage, however many errors follow, and moves along when
    // the stage changes.
    if (stage != m_stage) {
        if (m_stage)
            m_stage->removeEventListener(platform::KeyboardEvent::KEY_DOWN, this, &ErrorOverlay::onKeyDown);
        m_stage = stage;
        stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, this, &ErrorOverlay::onKeyDown, KEY_PRIORITY);
    }
    auto *layer = qobject_cast<platform::DisplayContainer *>(stage->aboveNatives());
    if (!layer) {
        layer = stage;
        stage->setAboveNatives(this);
    }
    layer->addChild(this);
    layOut();
}

// May be called with nothing shown, as each load of the page does; the log line is written only
// when an overlay really goes.
void ErrorOverlay::close()
{
    m_entries.clear();
    m_count = 0;
    if (platform::DisplayContainer *parent = displayParent()) {
        parent->removeChild(this);
        platform::Log::line(QStringLiteral("error overlay closed"));
    }
}

QString ErrorOverlay::text() const
{
    return m_text->text();
}

void ErrorOverlay::onKeyDown(platform::KeyboardEvent &e)
{
    // A hidden overlay must let the back key through to the app.
    if (!shown() || e.keyCode() != platform::Stage::BACK_KEY)
        return;
    // Both calls are needed: one holds back the key's default action, the other the listeners
    // after this one.
    e.preventDefault();
    e.stopImmediatePropagation();
    close();
}

void ErrorOverlay::layOut()
{
    const qreal w = m_stage ? m_stage->fullScreenWidth() : 1080;
    const qreal h = m_stage ? m_stage->fullScreenHeight() : 1920;
    // This runs for each new error; without clearing, the see-through rectangles would pile up and
    // darken.
    m_back->graphics().clear();
    m_back->graphics().beginFill(BACKGROUND, 0.94);
    m_back->graphics().drawRect(0, 0, w, h);
    m_back->graphics().endFill();
    // A 1080 by 1920 stage gives 1080 / 32 = 33, used as margin too, so the field is 1014 wide. A
    // 320 wide one would give 10 and gets 12.
    const int fontSize = std::max(12, int(std::min(w, h) / 32));
    const qreal margin = fontSize;
    QString text = m_count == 1 ? QStringLiteral("An error of the page") : QStringLiteral("%1 errors of the page").arg(m_count);
    text += QStringLiteral("\n\n") + m_entries.join(QStringLiteral("\n\n"));
    if (m_count > m_entries.size())
        text += QStringLiteral("\n\n… and %1 more (see the log)").arg(m_count - m_entries.size());
    text += QStringLiteral("\n\nClick or press Escape to close; the next reload clears it.");
    m_text->setFontSize(fontSize);
    m_text->setFieldSize(w - 2 * margin, h - 2 * margin);
    m_text->setText(text);
    m_text->setX(margin);
    m_text->setY(margin);
}
