/*
 * Runs external programs and blocks until they end or time out. The public functions set up a
 * local QProcess and hand it to runIn(), which fills the result only after a normal exit.
 */
#include "support/ProcessRun.h"

#include <QProcess>

namespace testsupport {

namespace {
ProcessRun runIn(QProcess &process, const QString &program, const QStringList &args, const QByteArray &input, int timeoutMs,
               bool mergeChannels)
{
    if (mergeChannels)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ProcessRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    // Ends the program's standard input; one that reads to the end of the stream would otherwise
    // wait until the time-out.
    process.closeWriteChannel();
    // Output of a crashed or late program is dropped with the default result. One still running is
    // killed when the caller's QProcess is destroyed.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    if (!mergeChannels)
        run.err = process.readAllStandardError();
    return run;
}
} // namespace

ProcessRun runProgram(const QString &program, const QStringList &args, const QByteArray &input, int timeoutMs,
                      bool mergeChannels)
{
    QProcess process;
    return runIn(process, program, args, input, timeoutMs, mergeChannels);
}

ProcessRun runProgramIn(const QProcessEnvironment &environment, const QString &program, const QStringList &args,
                        int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    return runIn(process, program, args, {}, timeoutMs, true);
}

ProcessRun runTool(const QStringList &args, const QByteArray &input)
{
    return runProgram(QStringLiteral(BRENTOLA_BINARY_DIR "/tools/brentola-tool/brentola-tool"), args, input);
}

} // namespace testsupport
