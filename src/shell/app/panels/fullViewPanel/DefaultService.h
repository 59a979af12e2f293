#pragma once

#include "app/panels/fullViewPanel/AData.h"
#include "wv/WvServiceDefault.h"

#include <QPointer>

#include <functional>

class OcrDetect;

namespace platform {
class DisplayContainer;
}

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
    // address and replies {Success: true}; refuses any other with a log
    // line and fails (the page gets the failure reply). Without a url it
    // only replies {Success: true}.
    bool openExternalUrl(const QJsonValue &args, const Reply &callBack);

    // Opens the code scanner over the frozen page and replies at once with
    // args.ret, the name of a page function; the scanner's result (a record
    // of txt and exact, or null when closed) goes to that function. A request
    // without a text `ret`, or one while a scanner is open, fails with
    // nothing opened.
    bool ocr(const QJsonValue &args, const Reply &callBack);

    // Where the scanner is shown: the main container's upper layer, and its
    // spinner (1 shown, 0 hidden) while the text is being read.
    struct ScannerPlace {
        std::function<platform::DisplayContainer *()> layer;
        std::function<void(int value)> spinner;
    };
    void setScannerPlace(ScannerPlace place) { m_scannerPlace = std::move(place); }

    const AData &aData() const { return m_aData; }

private:
    void sendStartEvent(const QJsonValue &jData);
    void onScannerDone(const QPointer<OcrDetect> &scanner, const QString &ret, const QJsonValue &result);

    AData m_aData;
    ScannerPlace m_scannerPlace;
    QPointer<OcrDetect> m_scanner; // the open scanner, if any
};
