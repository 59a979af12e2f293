#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class WvAbstract;
class WvEvent;

namespace platform {
class Event;
}

// Watches the first page load of a content update on trial
// (ContentRollback): the page must send its start message within the limit,
// counted from its load start, and its render process must not die twice in
// a row. Otherwise the update is rolled back and the restored page loaded
// from `startUrl`; a start keeps the update. Ends itself either way.
class ContentTrial : public QObject {
    Q_OBJECT
public:
    // Watches `host` from now on, when an update is on trial; `limitMs` is
    // what the timer takes, so no conversion can change it.
    ContentTrial(WvAbstract *host, QString startUrl, int limitMs, QObject *parent = nullptr);
    ~ContentTrial() override;

    void dispose();

private:
    void onStarted(platform::Event &event);
    void onPageCrashed(WvEvent &event);
    void rollBack(const QString &reason);

    QPointer<WvAbstract> m_host;
    QString m_startUrl;
    int m_limitMs;
    QTimer m_limit;
    int m_crashes = 0;
};
