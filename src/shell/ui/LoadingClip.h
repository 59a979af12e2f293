#pragma once

#include <QString>

// A loading animation that a LoadingPanel can show: it takes a text and an
// opacity.
class LoadingClip {
public:
    virtual ~LoadingClip() = default;

    virtual void setText(const QString &text) = 0;
    virtual void setAlpha(qreal alpha) = 0;
};
