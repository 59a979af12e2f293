#pragma once

#include "clips/Window.h"

#include "clips/Scroller.h"

#include <QPointer>

// A trace window: a value's text in an editable, selectable field that
// scrolls under the kit's default vertical scroll bar. Left of the close
// button, a close-all button (sends "close_all_window") and a copy button
// (puts the text on the system clipboard).
class WindowTrace : public Window {
    Q_OBJECT
public:
    // The kind the window manager knows it by (WINDOW_TRACE).
    static constexpr int TYPE = 0;
    static constexpr int TEXT_FONT_SIZE = 32;

    WindowTrace(const QString &sTitolo, int id, QObject *parent = nullptr);
    ~WindowTrace() override;

    void setText(const QString &sTesto);
    // The shown text; null before setText.
    QString text() const;

    KitButton *getButtonCloseAll() const { return m_btnCloseAll; }
    KitButton *getButtonCopy() const { return m_btnCopy; }
    platform::TextField *textField() const { return m_txt; }
    // The vertical text scroller; null before setText.
    Scroller *scroller() const { return m_scroller; }

private:
    KitButton *m_btnCloseAll = nullptr;
    KitButton *m_btnCopy = nullptr;
    platform::TextField *m_txt = nullptr;
    QPointer<Scroller> m_scroller;
};
