#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace platform {

class Stage;

// What shows the root surface: a desktop window, or nothing at all when
// headless. Native components (web views, camera previews) are widgets
// parented to nativeParent(), placed in stage (device pixel) coordinates over
// the painted surface. One host exists per process; current() reaches it.
class Host {
public:
    virtual ~Host();

    static Host *current();

    virtual Stage *stage() const = 0;
    // The widget native components are children of; in headless mode it is
    // an offscreen widget of the stage's size.
    virtual QWidget *nativeParent() const = 0;
    // The painted surface with the native components drawn over it.
    virtual QImage screenshot() = 0;

protected:
    Host();
};

} // namespace platform
