#pragma once

#include <QString>

// A width and a height, both 0 unless given.
class Size {
public:
    constexpr Size(double width = 0, double height = 0) : width(width), height(height) {}

    // "(w:1440,h:1920)", the numbers in their shortest decimal form.
    QString toString() const;

    double width;
    double height;
};
