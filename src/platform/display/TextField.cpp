/*
 * Lays text out lazily, and draws, scrolls and measures from that one cached layout. Setters that
 * affect line breaking or size call changed(), which drops the cache and refits an auto-sized box;
 * those for colour, alignment and editability only repaint. The next query that needs lines makes
 * layout() rebuild them. Scroll positions are stored as last set and clamped by their getters,
 * since later text or size changes can leave them too large. Typed keys arrive in typeKey(), which
 * edits, refits, scrolls and then reports.
 */
#include "platform/display/TextField.h"

#include "platform/display/Colour.h"
#include "platform/display/Stage.h"

#include <QPainter>
#include <QTextLine>

#include <cmath>

namespace platform {

TextField::TextField(QObject *parent) : DisplayObject(parent), m_font(DEFAULT_FONT_FAMILY)
{
    m_font.setPixelSize(12);
}

TextField::~TextField() = default;

void TextField::setText(const QString &text)
{
    m_text = text;
    changed();
}

void TextField::setFieldSize(qreal width, qreal height)
{
    m_box = QRectF(0, 0, std::max<qreal>(0, width), std::max<qreal>(0, height));
    // An auto-sized field recomputes the height here, and the width too unless it word-wraps.
    changed();
}

void TextField::setFontSize(int pixels)
{
    m_font.setPixelSize(std::max(1, pixels));
    changed();
}

void TextField::setFontFamily(const QString &family, QFont::StyleHint fallback)
{
    m_font.setFamilies({family});
    m_font.setStyleHint(fallback);
    changed();
}

void TextField::setEditable(bool on)
{
    m_editable = on;
    invalidate();
}

bool TextField::typeKey(int keyCode, uint charCode)
{
    // Tested before m_editable, so a field that is only selectable scrolls too. The key counts as
    // used even at the first or last line.
    if (keyCode == Qt::Key_Up || keyCode == Qt::Key_Down) {
        setScrollV(scrollV() + (keyCode == Qt::Key_Up ? -1 : 1));
        return true;
    }
    if (!m_editable || charCode == 0 || charCode == 127)
        return false;
    if (charCode == '\b') {
        if (m_text.isEmpty())
            return false;
        m_text.chop(1);
    } else if (charCode == '\r' || charCode == '\n') {
        if (!m_multiline)
            return false;
        m_text.append(QChar('\n'));
    } else if (charCode >= 32) {
        m_text.append(QChar(char16_t(charCode)));
    } else {
        return false;
    }
    changed();
    // The insertion point is the end of the text: keep it in view.
    if (bottomScrollV() < numLines())
        setScrollV(maxScrollV());
    // Sent last, so listeners find text, box and scroll position settled. setText() sends no such
    // event.
    Event e(CHANGE, true);
    dispatchEvent(e);
    return true;
}

void TextField::setBold(bool on)
{
    m_font.setBold(on);
    changed();
}

void TextField::setTextColor(quint32 rgb)
{
    m_color = rgb;
    invalidate();
}

void TextField::setAlign(Align align)
{
    m_align = align;
    invalidate();
}

void TextField::setMultiline(bool on)
{
    m_multiline = on;
    changed();
}

void TextField::setWordWrap(bool on)
{
    m_wordWrap = on;
    changed();
}

void TextField::setAutoSize(AutoSize mode)
{
    m_autoSize = mode;
    changed();
}

void TextField::changed()
{
    // Dropped before measuring, or textWidth() would answer for the old text.
    m_layout.reset();
    if (m_autoSize != AutoSize::None) {
        const qreal oldWidth = m_box.width();
        qreal width = oldWidth;
        if (!m_wordWrap)
            width = std::ceil(textWidth()) + 2 * GUTTER;
        // The layout just measured stays valid: the width changes only without wrapping, where
        // line breaks don't depend on it.
        m_box = QRectF(0, 0, width, std::ceil(textHeight()) + 2 * GUTTER);
        // Shrinking from 100 to 60 wide moves x by 20 for Center and by 40 for Right.
        if (m_autoSize == AutoSize::Center)
            setX(x() + (oldWidth - width) / 2);
        else if (m_autoSize == AutoSize::Right)
            setX(x() + oldWidth - width);
    }
    invalidate();
}

const QTextLayout &TextField::layout() const
{
    if (m_layout)
        return *m_layout;
    QString text = m_text;
    if (m_multiline) {
        // Pairs are replaced first, or one CR LF would become two breaks. QTextLayout breaks at
        // LineSeparator, not at a plain newline.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QChar('\r'), QChar('\n'));
        text.replace(QChar('\n'), QChar::LineSeparator);
    } else {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QChar('\r'), QChar(' '));
        text.replace(QChar('\n'), QChar(' '));
    }
    m_layout = std::make_unique<QTextLayout>(text, m_font);
    QTextOption option;
    const bool wrap = m_multiline && m_wordWrap;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_layout->setTextOption(option);
    const qreal wrapWidth = std::max<qreal>(1, m_box.width() - 2 * GUTTER);
    qreal y = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        // A line needs its width before its height and position mean anything. Without wrapping, a
        // column count beyond the text length lets it run to the next separator.
        if (wrap)
            line.setLineWidth(wrapWidth);
        else
            line.setNumColumns(int(text.size()) + 1);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    return *m_layout;
}

int TextField::numLines() const
{
    return std::max(1, layout().lineCount());
}

qreal TextField::lineTop(int line) const
{
    const QTextLayout &l = layout();
    return line >= 1 && line <= l.lineCount() ? l.lineAt(line - 1).y() : 0;
}

qreal TextField::lineBottom(int line) const
{
    const QTextLayout &l = layout();
    if (line < 1 || line > l.lineCount())
        return 0;
    const QTextLine t = l.lineAt(line - 1);
    return t.y() + t.height();
}

qreal TextField::visibleHeight() const
{
    return m_box.height() - 2 * GUTTER;
}

int TextField::maxScrollV() const
{
    const int lines = layout().lineCount();
    const qreal end = lineBottom(lines);
    for (int s = 1; s <= lines; ++s) {
        // A small tolerance keeps a box sized to its lines from losing one
        // to rounding.
        if (end - lineTop(s) <= visibleHeight() + 0.01)
            return s;
    }
    return std::max(1, lines);
}

int TextField::scrollV() const
{
    return std::clamp(m_scrollV, 1, maxScrollV());
}

void TextField::setScrollV(int line)
{
    const int clamped = std::clamp(line, 1, maxScrollV());
    // Both tests matter: a stored 9 may read as 4 after text was removed. Setting 4 then stores it
    // but, as the visible line is unchanged, sends no event.
    if (clamped == scrollV() && clamped == m_scrollV)
        return;
    const bool moved = clamped != scrollV();
    m_scrollV = clamped;
    invalidate();
    if (moved)
        scrolled();
}

int TextField::maxScrollH() const
{
    // The gutters count against the box: text 130 wide in a box 100 wide gives 130 - 96 = 34.
    return std::max(0, int(std::ceil(textWidth() - (m_box.width() - 2 * GUTTER))));
}

int TextField::scrollH() const
{
    return std::clamp(m_scrollH, 0, maxScrollH());
}

void TextField::setScrollH(int pixels)
{
    const int clamped = std::clamp(pixels, 0, maxScrollH());
    const bool moved = clamped != scrollH();
    m_scrollH = clamped;
    if (!moved)
        return;
    invalidate();
    scrolled();
}

void TextField::scrolled()
{
    Event e(SCROLL);
    dispatchEvent(e);
}

int TextField::bottomScrollV() const
{
    const int top = scrollV();
    const qreal limit = lineTop(top) + visibleHeight() + 0.01;
    // Starts at the top line, so a box lower than one line still reports that line.
    int bottom = top;
    for (int line = top + 1; line <= layout().lineCount() && lineBottom(line) <= limit; ++line)
        bottom = line;
    return bottom;
}

qreal TextField::textWidth() const
{
    const QTextLayout &l = layout();
    qreal w = 0;
    for (int i = 0; i < l.lineCount(); ++i)
        w = std::max(w, l.lineAt(i).naturalTextWidth());
    return w;
}

qreal TextField::textHeight() const
{
    return lineBottom(layout().lineCount());
}

void TextField::paint(QPainter &painter)
{
    const QTextLayout &l = layout();
    painter.save();
    painter.setClipRect(m_box, Qt::IntersectClip);
    painter.setPen(rgbColour(m_color));
    const qreal top = lineTop(scrollV());
    const qreal room = m_box.width() - 2 * GUTTER;
    const qreal factor = m_align == Align::Left ? 0 : m_align == Align::Center ? 0.5 : 1;
    for (int i = scrollV() - 1; i < l.lineCount(); ++i) {
        const QTextLine line = l.lineAt(i);
        // Stops only at a line starting below the visible height; a partly visible one is drawn
        // and clipped.
        if (line.y() - top > visibleHeight())
            break;
        const qreal dx = GUTTER + factor * (room - line.naturalTextWidth()) - scrollH();
        line.draw(&painter, QPointF(dx, GUTTER - top));
    }
    // The insertion point of a focused editable field: after the last
    // character.
    if (m_editable && stage() && stage()->focus() == this && l.lineCount() > 0) {
        const QTextLine last = l.lineAt(l.lineCount() - 1);
        const qreal dx = GUTTER + factor * (room - last.naturalTextWidth()) - scrollH() + last.naturalTextWidth();
        const qreal y = last.y() - top + GUTTER;
        painter.drawLine(QPointF(dx + 1, y), QPointF(dx + 1, y + last.height()));
    }
    painter.restore();
}

QRectF TextField::boundsThrough(const QTransform &toTarget) const
{
    // A rotated box gives its enclosing rectangle.
    return toTarget.mapRect(m_box);
}

bool TextField::hitsShape(const QPointF &local) const
{
    // The whole box takes the pointer, gaps between letters included.
    return m_box.contains(local);
}

} // namespace platform

#include "moc_TextField.cpp"
