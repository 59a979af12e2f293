/*
 * Shows the process's memory use as a line of text that a repeating timer rewrites. The
 * constructor only prepares the timer; startMonitoring() starts it and leaving the stage stops it.
 */
#include "clips/WindowMem.h"

#include "platform/device/MemoryUse.h"
#include "platform/display/TextField.h"

WindowMem::WindowMem(const QString &sTitolo, int id, QObject *parent) : Window(sTitolo, id, parent)
{
    setType(TYPE);
    setWidth(WIDTH);
    setHeightUnderTitle(BODY_HEIGHT);
    build();
    m_txt = addBodyText(TEXT_FONT_SIZE);
    m_timer.setInterval(REFRESH_MS);
    connect(&m_timer, &QTimer::timeout, this, &WindowMem::refresh);
    addEventListener(REMOVED_FROM_STAGE, this, [this](platform::Event &) { m_timer.stop(); });
}

WindowMem::~WindowMem() = default;

QString WindowMem::memoryLine(qint64 bytes)
{
    // Integer division drops the remainder: 2047 bytes read as 1Kb.
    return QStringLiteral("Memory used: ") + QString::number(bytes / 1024) + QStringLiteral("Kb");
}

void WindowMem::startMonitoring()
{
    // The timer's first timeout comes a full interval later, so the line is filled here first.
    refresh();
    m_timer.start();
}

QString WindowMem::text() const
{
    return m_txt->text();
}

void WindowMem::refresh()
{
    m_txt->setText(memoryLine(platform::MemoryUse::inUseBytes()));
}
