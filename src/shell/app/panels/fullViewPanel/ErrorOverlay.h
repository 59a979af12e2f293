#pragma once

#include "platform/display/DisplayContainer.h"

#include <QPointer>
#include <QString>
#include <QStringList>

namespace platform {
class KeyboardEvent;
class Shape;
class Stage;
class TextField;
} // namespace platform

// The errors of the page in a development run, drawn by the shell over
// the whole surface in the layer above the native components, so that no
// page can hide them: each with its message, its place and its stack. A
// click or the back key (Escape) closes it; while it shows, the back key
// only closes it and does not end the app. Each shown error is also logged
// as "error overlay: <place>: <message>", the message on one line and cut
// at MAX_LOGGED characters (the page's own line has it whole).
class ErrorOverlay : public platform::DisplayContainer {
    Q_OBJECT
public:
    // At most this many errors are listed; a line counts the others.
    static constexpr int MAX_SHOWN = 5;
    static constexpr int MAX_LOGGED = 300;

    explicit ErrorOverlay(QObject *parent = nullptr);
    ~ErrorOverlay() override;

    // Adds an error and shows the overlay on `stage`; `place` and `stack`
    // may be empty.
    void add(platform::Stage *stage, const QString &message, const QString &place, const QString &stack);
    // Takes the overlay away and forgets its errors.
    void close();
    bool shown() const { return displayParent() != nullptr; }
    // What it shows.
    QString text() const;

private:
    void onKeyDown(platform::KeyboardEvent &e);
    void layOut();

    QPointer<platform::Stage> m_stage;
    platform::Shape *m_back;
    platform::TextField *m_text;
    QStringList m_entries;
    int m_count = 0;
};
