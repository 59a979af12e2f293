/*
 * Reads the command line, checks it, fills DevService::Options from it and runs the service in
 * Qt's event loop. Values that cannot work are refused before the service is built, with exit
 * status 2; a service that fails to start gives status 1. Standard output carries the port and the
 * lines the service reports through printLine, while errors go to standard error, so a calling
 * program can read the first without sorting out the second.
 */
#include "DevService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {
// Flushed after each line because stdout is usually block-buffered when it is a pipe; without it a
// program waiting for the port could wait until the buffer fills.
void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Options that cannot work end the program with one line, status 2.
int refuse(const QString &why)
{
    // This only prints and hands back the status; the caller must return it from main to end the
    // program.
    std::fputs(("brentola-devservice: " + why + "\n").toUtf8().constData(), stderr);
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    // Must come first: applicationDirPath() below needs the application object, and so do the
    // sockets and event loop later.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(BRENTOLA_VERSION));
    // Installed (<prefix>/bin beside <prefix>/share/brentola/devservice), the
    // sample document is the installed one and the store goes in the current
    // folder; in a build, the source's document and the build folder.
    const QString installedConfig = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                    + QStringLiteral("/../share/brentola/devservice/sample-config.json"));
    // The sample document's presence is the whole test. A program in /opt/x/bin looks for
    // /opt/x/share/brentola/devservice/sample-config.json, and both the --data and --config
    // defaults follow from the result.
    const bool installed = QFileInfo::exists(installedConfig);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in for the publisher's web service on 127.0.0.1. Prints the port, then one JSON "
                       "line per request received."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The defaults of the number options are texts that pass through the same conversion and range
    // checks as typed values, so a new default has to satisfy them too.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port (0: the one this --data folder was served on last while it "
                                                 "is free, else any free one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder of the request store."),
                                  QStringLiteral("DIR"),
                                  installed ? QDir::current().filePath(QStringLiteral("devservice-data")) : QStringLiteral(DEVSERVICE_DEFAULT_DATA));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Configuration document answered at xml/config.aspx."),
                                    QStringLiteral("FILE"), installed ? installedConfig : QStringLiteral(DEVSERVICE_SAMPLE_CONFIG));
    const QCommandLineOption staticDir(QStringLiteral("static"), QStringLiteral("Folder of files served by GET."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption fail(QStringLiteral("fail"), QStringLiteral("Answer the next N requests with HTTP 500."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Stall every answer by MS."),
                                   QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Send answer bodies at most KIB KiB a second (a slow line)."),
                                  QStringLiteral("KIB"), QStringLiteral("0"));
    const QCommandLineOption crypt(QStringLiteral("crypt"),
                                   QStringLiteral("Scrambled mode: read \"xdata\" and scramble the answers."));
    const QCommandLineOption content(QStringLiteral("content"),
                                     QStringLiteral("Content folder packed into the archive named by the document's "
                                                    "relative ZipUrl (e.g. content/www)."),
                                     QStringLiteral("DIR"));
    // The default -1 means never cut. 0 is a real value that cuts before the first body byte, so
    // it cannot stand for "off" as it does for --delay and --rate.
    const QCommandLineOption cutArchive(QStringLiteral("cut-archive"),
                                        QStringLiteral("Cut the first archive transfer after N bytes of its body."),
                                        QStringLiteral("N"), QStringLiteral("-1"));
    const QCommandLineOption signKey(QStringLiteral("sign-key"),
                                     QStringLiteral("PEM Ed25519 private key (brentola-tool keygen) that signs the "
                                                    "--content archive; the document then carries its ZipSHA256 and "
                                                    "ZipSignature."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption noRanges(QStringLiteral("no-ranges"),
                                      QStringLiteral("Answer archive requests whole, whatever Range they send."));
    const QCommandLineOption singleRanges(QStringLiteral("single-ranges"),
                                          QStringLiteral("Answer only the first range of a request for several."));
    const QCommandLineOption wrongRanges(QStringLiteral("wrong-ranges"),
                                         QStringLiteral("Change the last byte of every part of a multipart range answer (for tests)."));
    parser.addOptions({port, data, config, staticDir, fail, delay, rate, crypt, content, cutArchive, signKey, noRanges,
                       singleRanges, wrongRanges});
    // parse() is used instead of process() because process() would end the program itself on a bad
    // option; this way the error goes through refuse() and gives status 2. The price is that
    // --help and --version have to be handled by hand below.
    if (!parser.parse(app.arguments()))
        return refuse(parser.errorText());
    // showHelp() and showVersion() exit the process with status 0 and do not return, so nothing
    // after them runs. With both options given, the help wins.
    if (parser.isSet(help))
        parser.showHelp();
    if (parser.isSet(version))
        parser.showVersion();

    DevService::Options options;
    // The conversions return 0 on text that is not a number, which would pass for a valid value,
    // so each one has its own flag to tell "abc" from "0".
    bool okPort = false, okFail = false, okDelay = false, okRate = false, okCut = false;
    const uint portValue = parser.value(port).toUInt(&okPort);
    options.failNext = parser.value(fail).toInt(&okFail);
    options.delayMs = parser.value(delay).toInt(&okDelay);
    options.rateKiB = parser.value(rate).toInt(&okRate);
    options.cutArchive = parser.value(cutArchive).toLongLong(&okCut);
    // toUInt() accepts more than a port can hold: 70000 converts well and is caught only by the
    // 65535 limit. Signed values are checked for their lower bound here as well.
    if (!okPort || portValue > 65535 || !okFail || options.failNext < 0 || !okDelay || options.delayMs < 0 || !okRate
        || options.rateKiB < 0 || !okCut || options.cutArchive < -1)
        return refuse(QStringLiteral("--port, --fail, --delay, --rate and --cut-archive take non-negative numbers"));
    // Checked once at start so that a mistyped path fails at once; the document itself is not
    // parsed here, only found to be a readable file.
    if (const QFileInfo file(parser.value(config)); !file.isFile() || !file.isReadable())
        return refuse(QStringLiteral("the --config file %1 cannot be read").arg(parser.value(config)));
    // Both folders are optional, so they are tested only when given; unset, their value is an
    // empty string, which the options take as no folder.
    for (const QCommandLineOption *folder : {&staticDir, &content}) {
        if (parser.isSet(*folder) && !QFileInfo(parser.value(*folder)).isDir())
            return refuse(QStringLiteral("the --%1 folder %2 is not a folder")
                              .arg(folder->names().first(), parser.value(*folder)));
    }
    // Each set option counts 1, so any two make 2 and are refused. This also means the order of
    // the if chain further down never decides between them.
    if (int(parser.isSet(noRanges)) + int(parser.isSet(singleRanges)) + int(parser.isSet(wrongRanges)) > 1)
        return refuse(QStringLiteral("--no-ranges, --single-ranges and --wrong-ranges exclude each other"));
    // The narrowing loses nothing, since values above 65535 were refused above.
    options.port = quint16(portValue);
    options.dataDir = parser.value(data);
    options.configFile = parser.value(config);
    options.staticDir = parser.value(staticDir);
    options.crypt = parser.isSet(crypt);
    options.contentDir = parser.value(content);
    options.signKey = parser.value(signKey);
    // With none of the three set, the default of the options, Mode::Several, stays in force.
    if (parser.isSet(noRanges))
        options.ranges = RangeAnswer::Mode::None;
    else if (parser.isSet(singleRanges))
        options.ranges = RangeAnswer::Mode::Single;
    else if (parser.isSet(wrongRanges))
        options.ranges = RangeAnswer::Mode::Wrong;

    // printLine is handed over as the output function, so the service's lines are flushed one by
    // one like the port.
    DevService service(options, printLine);
    QString error;
    if (!service.start(&error)) {
        std::fputs(("brentola-devservice: " + error + "\n").toUtf8().constData(), stderr);
        return 1;
    }
    // Printed only after start() succeeded: with --port 0 the number is not known earlier, and a
    // reader may take this line as the sign that it can connect. Connections are then handled from
    // within exec().
    printLine(QString::number(service.port()));
    return app.exec();
}
