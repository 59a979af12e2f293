#pragma once

#include "platform/display/DisplayContainer.h"

namespace platform {
class MovieClip;
class TextField;
} // namespace platform

// The percentage of a load, for loading indicators; a display container
// named "mcContainer". An indicator drawn for it provides its clip and its
// text field by overriding the getters; the plain holder has neither.
class Loading : public platform::DisplayContainer {
    Q_OBJECT
public:
    explicit Loading(QObject *parent = nullptr);
    ~Loading() override;

    // 100 when all bytes came (0 when fewer than 4 came), otherwise
    // floor(loaded × 100 / total), at most 100. A total of 0 or less means
    // the size is unknown: the percentage is 0, however many bytes came.
    void updatePercent(qint64 nBytesLoaded, qint64 nBytesTotal);
    int getPercent() const { return m_percent; }

    virtual platform::MovieClip *getClip() const { return nullptr; }
    virtual platform::TextField *getTextField() const { return nullptr; }

private:
    int m_percent = 0;
};
