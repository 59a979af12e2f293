/*
 * Runs a program to its end, blocking, and gathers its exit code and output.
 */
#include "support/ProcessRun.h"

#include <QProcess>

namespace testsupport {

ProcessRun runProgram(const QString &program, const QStringList &args, const QByteArray &input, int timeoutMs,
                      bool mergeChannels)
{
    QProcess process;
    if (mergeChannels)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ProcessRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    // Ends the program's standard input; one that reads to the end of input would otherwise wait
    // until the time-out.
    process.closeWriteChannel();
    // Returns the untouched result, so output is dropped along with the exit code. A program still
    // running is killed by the QProcess destructor.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

ProcessRun runTool(const QStringList &args, const QByteArray &input)
{
    return runProgram(QStringLiteral(BRENTOLA_BINARY_DIR "/tools/brentola-tool/brentola-tool"), args, input);
}

} // namespace testsupport
