/*
 * Puts a text in a scrolling, editable field and adds two title buttons. The constructor makes
 * only the frame and the buttons; the field, scroll bar and scroller are built by the first
 * setText() call, and later calls reuse them. The copy button reads the field through text(),
 * while the close-all button just sends an event for listeners to act on.
 */
#include "clips/WindowTrace.h"

#include "clips/KitButton.h"
#include "clips/Scrollbar.h"
#include "clips/Scroller.h"
#include "clips/ScrollerBuilder.h"
#include "events/WindowEvent.h"

#include "platform/display/Graphics.h"
#include "platform/display/TextField.h"
#include "platform/events/MouseEvent.h"

#include <QClipboard>
#include <QGuiApplication>

WindowTrace::WindowTrace(const QString &sTitolo, int id, QObject *parent) : Window(sTitolo, id, parent)
{
    setType(TYPE);
    build();
    m_btnCloseAll = makeTitleButton([](platform::Graphics &g, qreal size, quint32 colour) {
        g.lineStyle(1, colour);
        for (int i = 1; i <= 3; ++i) {
            // Three nested squares, inset by one, two and three eighths: for size 16 the insets
            // are 2, 4 and 6 and the sides 12, 8 and 4.
            const qreal m = size * i / 8;
            g.drawRect(m, m, size - 2 * m, size - 2 * m);
        }
        g.moveTo(size / 8, size / 8);
        g.lineTo(size * 7 / 8, size * 7 / 8);
        g.moveTo(size * 7 / 8, size / 8);
        g.lineTo(size / 8, size * 7 / 8);
    });
    m_btnCloseAll->setName(QStringLiteral("btnChiudiTutto"));
    m_btnCloseAll->addEventListener(platform::MouseEvent::CLICK, this, [this](platform::Event &) {
        WindowEvent e(WindowEvent::CLOSE_ALL_WINDOW);
        dispatchEvent(e);
    });
    m_btnCopy = makeTitleButton([](platform::Graphics &g, qreal size, quint32 colour) {
        g.lineStyle(1, colour);
        g.drawRect(size / 5, size / 5, size * 3 / 5, size * 3 / 5);
        g.drawCircle(size / 2, size / 2, size / 6);
    });
    m_btnCopy->setName(QStringLiteral("btnCopia"));
    m_btnCopy->addEventListener(platform::MouseEvent::CLICK, this, [this](platform::Event &) {
        // Read at click time, so edits made in the field are copied too; before setText() the
        // copied text is null.
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text());
    });
}

WindowTrace::~WindowTrace() = default;

void WindowTrace::setText(const QString &sTesto)
{
    if (m_txt) {
        m_txt->setText(sTesto);
        // The scroller was set up for the old text, so it is initialised again once the new text
        // is in.
        if (m_scroller)
            m_scroller->reInit();
        return;
    }
    m_txt = addBodyText(TEXT_FONT_SIZE);
    m_txt->setName(QStringLiteral("txtToScroll"));
    m_txt->setSelectable(true);
    m_txt->setEditable(true);
    m_txt->setText(sTesto);
    platform::DisplayContainer *bar = Scrollbar::drawDefaultBar(mcContent());
    bar->setPosition(contentWidth() - 15, 5);
    // Comes last, once the field is filled and the bar placed.
    m_scroller = ScrollerBuilder::makeScrollable(mcContent()).first;
}

QString WindowTrace::text() const
{
    return m_txt ? m_txt->text() : QString();
}
