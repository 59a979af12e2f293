#pragma once

#include "data/BlackBoard.h"

#include "platform/events/EventDispatcher.h"

#include <QDomDocument>
#include <QPointer>
#include <QString>

class ContentUrlLoader;
class ContentUrlLoaderEvent;
class Loading;

// One XML exchange: posts `send_xml` (or no body) as "text/xml" to
// `uri_xml`, reads the reply as text and parses it, and announces "ready"
// with the parsed reply or "error" (a failed or refused transfer, or a reply
// that is not well-formed XML). A Loading indicator follows the progress
// until it reaches 100. In debug mode both directions are traced to the
// debug console, numbered by a class-wide count.
class XmlManager : public platform::EventDispatcher {
    Q_OBJECT
public:
    XmlManager(const QString &uri_xml, const QString &send_xml = {}, bool lStart = false, Loading *loading = nullptr,
               BlackBoardPtr blackboard = nullptr, QObject *parent = nullptr);
    ~XmlManager() override;

    // Starts the exchange once; later calls do nothing.
    void start();
    // Abandons the exchange without further events.
    void dispose();
    void setDebug(bool lFlag) { m_debug = lFlag; }
    bool isDebug() const { return m_debug; }

    // The received text; null until the reply came.
    const QString &getData() const { return m_dataloaded; }
    // The parsed reply; a null document until "ready".
    const QDomDocument &getXml() const { return m_xml; }

    const QString &uri_xml() const { return m_uri; }
    const QString &send_xml() const { return m_send; }
    const BlackBoardPtr &getBlackBoard() const { return m_blackboard; }
    // This exchange's number among the debug traces; -1 when it was not
    // started in debug mode.
    int debugnumber() const { return m_debugnumber; }
    // The number the next exchange started in debug mode takes.
    static int debugcount() { return s_debugcount; }

private:
    void onProgress(ContentUrlLoaderEvent &event);
    void onComplete(ContentUrlLoaderEvent &event);
    void onIoError(ContentUrlLoaderEvent &event);
    void onSecurity(ContentUrlLoaderEvent &event);
    // In debug mode: the head of the reception trace followed by `what`.
    void traceReception(const QString &what) const;
    void stopListening();
    void announce(const QString &type);

    QString m_uri;
    QString m_send;
    QPointer<Loading> m_loading;
    BlackBoardPtr m_blackboard;
    ContentUrlLoader *m_loader;
    QString m_dataloaded;
    QDomDocument m_xml;
    bool m_debug = false;
    int m_debugnumber = -1;

    static inline int s_debugcount = 0;
};
