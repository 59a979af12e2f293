#pragma once

#include "app/panels/fullViewPanel/AData.h"
#include "wv/WvServiceDefault.h"

// The app's default bridge service ("default"). Answers each page start with
// the refreshed startup data and sends the start's analytics event; offers
// the page sessionUpdate, openExternalUrl and ocr.
class DefaultService : public WvServiceDefault {
    Q_OBJECT
public:
    explicit DefaultService(QObject *parent = nullptr);
    ~DefaultService() override;

    // Sends the analytics event "user" / jData.page (failures ignored), then
    // refreshes and returns the startup data.
    QJsonValue getStartupData(const QJsonValue &jData) override;

    // Stores the session that `args` describes as the user's, or logs the
    // user out for null. Replies {Success: true}.
    bool sessionUpdate(const QJsonValue &args, const Reply &callBack);
    // Opens args.url outside the app when it is an http, https or mailto
    // address; refuses any other with a log line. Replies {Success: true}.
    bool openExternalUrl(const QJsonValue &args, const Reply &callBack);

    const AData &aData() const { return m_aData; }

private:
    void sendStartEvent(const QJsonValue &jData);

    AData m_aData;
};
