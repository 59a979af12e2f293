#pragma once

#include "clips/Scroller.h"

#include "platform/display/TextField.h"

#include <QPointer>

namespace platform {
class Stage;
} // namespace platform

// What the two text scrollers share: one bar step is one unit of the
// field's scrolling (a line, or a pixel across), the bar hides while the
// text needs no scrolling, and the thumb follows edits and, while the field
// has the focus, any other scrolling of it (keys, selection). A press on
// something that takes no focus (the bar, a button, the background) while
// the field has it gives the focus back to the field, and the thumb stops
// following until the field is pressed again; a press into another field
// leaves the focus there. A wheel turn over the text goes to the bar.
class TextScroller : public Scroller {
    Q_OBJECT
public:
    ~TextScroller() override;

    void reInit(platform::Event *event = nullptr) override;
    void setPercentScroll(double nPerc) override;
    void destroy() override;

    platform::TextField *textField() const { return m_txt; }

protected:
    TextScroller(platform::TextField *txt, Scrollbar *sb);
    // Joins field and bar; the kinds call it once they can answer below.
    void start();

    // The field's first shown unit, the largest one, and scrolling to one.
    virtual int firstShown() const = 0;
    virtual int largestFirst() const = 0;
    virtual void showFrom(int unit) = 0;

    QPointer<platform::TextField> m_txt;

private:
    void onBarChanged();
    void onTextChanged();
    void onTextScrolled();
    // Every press on the field's surface, once the field has had the focus.
    void watchPresses();
    void onPress();
    bool hasFocus() const;
    // Puts the thumb where the field's first shown unit is.
    void followText();

    bool m_applying = false;
    bool m_following = true;
    bool m_hadFocus = false;
    QPointer<platform::Stage> m_pressStage;
    quint64 m_pressWatch = 0;
};
