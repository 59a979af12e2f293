#pragma once

#include "ContentArchive.h"
#include "HttpRequest.h"
#include "OcrReader.h"
#include "RangeAnswer.h"
#include "RequestStore.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// The stand-in for the publisher's web service, on 127.0.0.1 only:
//   GET  xml/config.aspx                  the configuration document (a file)
//   POST rest/?action=push.register       validated, stored, Success true/false
//   POST rest/?action=user.remote.info.update
//   POST rest/?action=ocr.find&tipo=png  reads the album code of the PNG body:
//                                         {codice, exact}; exact when it is a
//                                         code of the configuration's ranges
//   any other action                      Success false, error_fatal false
//   POST collect                          an analytics hit (form body), stored
//   GET  <ZipUrl of the document>         the content archive, when one was packed
//   GET  any other path                   a file of the static folder, if set
// A relative ZipUrl in the document names the path of the content archive;
// the document is answered with it made absolute (and the archive's MD5 as
// its query, so that a changed content is a new address) and with that MD5
// as its UpdateDATAVersion (so that a changed content is a new version, and
// an unchanged one the same), or with an empty ZipUrl when no content
// folder was given. With a signing key the answer also carries the
// archive's ZipSHA256 and ZipSignature.
// In scrambled mode a request's "xdata" is unscrambled into its variables and
// every rest/ answer is sent as {"xdata": scrambled JSON text}.
// An archive answer (any application/zip file) carries an ETag and honours
// Range requests as RangeAnswer does (one range, several, a suffix; a 416
// past its end; the whole archive for an If-Range that is not its ETag);
// --single-ranges answers only the first of several ranges, --no-ranges none,
// --wrong-ranges mangles them.
// With --cut-archive N the first archive transfer stops after N bytes of its body.
// Every request received, whatever its path and whether --fail answered it,
// is kept in the store with the time and the status of its answer. The two
// device actions also want the "sessionless" variable and header to be true.
class DevService : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 port = 0; // 0: the port this data folder was served on last, when free, else any free one
        QString dataDir;
        QString configFile;
        QString staticDir;
        int failNext = 0;  // answer the next N requests with HTTP 500 (a JSON body claiming success)
        int delayMs = 0;   // stall every answer
        int rateKiB = 0;   // send answer bodies at most this many KiB a second; 0: at once
        bool crypt = false;
        QString contentDir; // packed into the content archive at start; empty: none
        QString signKey;    // PEM Ed25519 private key that signs the content archive; empty: unsigned
        qint64 cutArchive = -1; // cut the first archive transfer after this many body bytes; -1: never
        RangeAnswer::Mode ranges = RangeAnswer::Mode::Several;
    };
    using Output = std::function<void(const QString &line)>;

    DevService(Options options, Output output, QObject *parent = nullptr);

    bool start(QString *error);
    quint16 port() const { return m_server.serverPort(); }

private:
    struct Response {
        int status = 200;
        QByteArray contentType = "application/json;charset=utf-8";
        QByteArray body;
        bool accepted = true; // false: the request was refused (stored so)
        QJsonObject stored = QJsonObject(); // what the store keeps as variables; empty: the request's
        QList<QPair<QByteArray, QByteArray>> headers = {}; // more header lines
        qint64 cutAfter = -1; // send only this many body bytes, then close; -1: all
        QByteArray etag = {}; // of an archive body, when known; else computed
    };
    // A static file as last read, kept while its size and time stay.
    struct StaticFile {
        QDateTime modified;
        qint64 size = -1;
        QByteArray bytes;
        QByteArray etag;
    };

    // The configuration file as read for one request.
    struct Config {
        bool found = false; // the file could be read
        bool json = false;  // and holds JSON
        QByteArray bytes;
        QJsonObject document;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const HttpRequest &request);
    Response recorded(const HttpRequest &request, const QJsonObject &variables, const Response &response);
    Response route(const HttpRequest &request, const QJsonObject &variables, const QString &unscrambleError);
    Response restAction(const HttpRequest &request, const QJsonObject &variables, const Config &config);
    Response ocrFind(const HttpRequest &request, const QJsonObject &variables, const Config &config);
    Response serviceAnswer(const QJsonObject &answer) const;
    // Read afresh for every request, so that edits take effect at once.
    Config readConfig() const;
    Response configDocument(const Config &config) const;
    // Builds the content archive and signs it, as the options ask.
    bool buildArchive(QString *error);
    bool listen(QString *error);
    Response collect(const HttpRequest &request, const QJsonObject &variables);
    // The path of the content archive (the document's relative ZipUrl), or null.
    static QString archivePathOf(const QJsonObject &config);
    Response staticFile(const HttpRequest &request);
    // The ETag, the asked range and the cut of an archive answer.
    Response archiveAnswer(const HttpRequest &request, Response response);
    static void send(QTcpSocket *socket, const Response &response, int rateKiB = 0);

    Options m_options;
    Output m_output;
    QTcpServer m_server;
    RequestStore m_store;
    ContentArchive m_archive;
    OcrReader m_ocr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, StaticFile> m_staticFiles;
};
