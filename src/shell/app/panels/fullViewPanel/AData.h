#pragma once

#include <QJsonObject>

// The startup data given to the page at each start:
//   App        {Env: {BaseUrl}, UserSession, HasNetwork}
//   DeviceData the live device channel record
//   Data       the Data part of the current configuration, read when written
class AData {
public:
    // Builds App; Env.BaseUrl never changes afterwards.
    AData();

    // Sets App.UserSession (the ready session's record, else null) and
    // App.HasNetwork again from the current state.
    void refresh();

    const QJsonObject &App() const { return m_app; }
    QJsonObject toJsonObject() const;

private:
    QJsonObject m_app;
};
