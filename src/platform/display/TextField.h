#pragma once

#include "platform/display/DisplayObject.h"

#include <QFont>
#include <QTextLayout>

#include <memory>

namespace platform {

// A box of text in one font, size and colour, with alignment, optional
// background and border, and vertical scrolling by whole lines. The text
// sits inside a gutter of GUTTER units on each side. A single-line field
// shows line breaks as spaces; a multiline field breaks lines there and,
// with word wrap, also at the box's width. Lines are numbered from 1:
// scrollV is the top visible line, bottomScrollV the last fully visible
// one, maxScrollV the highest top line that still fills the box. scrollH
// is the horizontal offset in pixels of text wider than the box.
//
// A selectable or editable field takes the stage's focus when pressed. A
// focused field scrolls by a line with the up and down keys; an editable
// one also takes typed characters at the end of its text (backspace
// removes the last one, return starts a line in a multiline field), keeps
// the end in view and then sends "change".
class TextField : public DisplayObject {
    Q_OBJECT
public:
    // Sent, bubbling, after the user edited the text.
    static inline const QString CHANGE = QStringLiteral("change");
    // Sent when scrollV or scrollH changed, whatever changed it.
    static inline const QString SCROLL = QStringLiteral("scroll");

    // The family every field draws with unless told otherwise.
    static inline const QString DEFAULT_FONT_FAMILY = QStringLiteral("DejaVu Sans");
    static constexpr qreal GUTTER = 2;

    enum class Align { Left, Center, Right };
    // With autoSize the box follows the text: its height always, its width
    // when not word-wrapping, keeping the left edge, the centre or the right
    // edge in place.
    enum class AutoSize { None, Left, Center, Right };

    explicit TextField(QObject *parent = nullptr);
    ~TextField() override;

    QString text() const { return m_text; }
    void setText(const QString &text);

    qreal fieldWidth() const { return m_box.width(); }
    qreal fieldHeight() const { return m_box.height(); }
    void setFieldSize(qreal width, qreal height);

    QString fontFamily() const { return m_font.family(); }
    // `fallback` picks the kind of face used when the family is missing.
    void setFontFamily(const QString &family, QFont::StyleHint fallback = QFont::AnyStyle);
    int fontSize() const { return m_font.pixelSize(); }
    void setFontSize(int pixels);
    bool bold() const { return m_font.bold(); }
    void setBold(bool on);
    quint32 textColor() const { return m_color; }
    void setTextColor(quint32 rgb);
    Align align() const { return m_align; }
    void setAlign(Align align);
    bool multiline() const { return m_multiline; }
    void setMultiline(bool on);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    AutoSize autoSize() const { return m_autoSize; }
    void setAutoSize(AutoSize mode);

    bool selectable() const { return m_selectable; }
    void setSelectable(bool on) { m_selectable = on; }
    bool editable() const { return m_editable; }
    void setEditable(bool on);
    bool takesFocus() const { return m_selectable || m_editable; }
    // A key pressed while the field has the focus; false when it did
    // nothing with it.
    bool typeKey(int keyCode, uint charCode);

    int numLines() const;
    int scrollV() const;
    // Clamped to 1..maxScrollV().
    void setScrollV(int line);
    int maxScrollV() const;
    int bottomScrollV() const;
    int scrollH() const;
    // Clamped to 0..maxScrollH().
    void setScrollH(int pixels);
    int maxScrollH() const;
    // The size of the laid-out text, gutter excluded.
    qreal textWidth() const;
    qreal textHeight() const;

    bool isInteractive() const override { return true; }
    void paint(QPainter &painter) override;
    QRectF boundsThrough(const QTransform &toTarget) const override;
    bool hitsShape(const QPointF &local) const override;

private:
    void changed();
    void scrolled();
    const QTextLayout &layout() const;
    qreal visibleHeight() const;
    // The top of line `line` (1-based) in layout coordinates.
    qreal lineTop(int line) const;
    qreal lineBottom(int line) const;

    QString m_text;
    QRectF m_box{0, 0, 100, 100};
    QFont m_font;
    quint32 m_color = 0;
    Align m_align = Align::Left;
    bool m_multiline = false;
    bool m_wordWrap = false;
    AutoSize m_autoSize = AutoSize::None;
    int m_scrollV = 1;
    int m_scrollH = 0;
    bool m_selectable = false;
    bool m_editable = false;
    mutable std::unique_ptr<QTextLayout> m_layout;
};

} // namespace platform
