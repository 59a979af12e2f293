#pragma once

#include <QString>

// A button clip that draws its own states. The enabling helpers of Int21g
// set Enabled on such a clip instead of moving it to a frame label.
class IZorButton {
public:
    virtual ~IZorButton() = default;

    virtual bool Enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool Pressed() const = 0;
    virtual void setPressed(bool pressed) = 0;
    virtual QString name() const = 0;
    // 0xAARRGGBB.
    virtual quint32 ColorPressed() const = 0;
    virtual void setColorPressed(quint32 colour) = 0;
};
