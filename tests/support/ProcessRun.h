#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

// What one run of a program gave; exitCode is -1 when it did not start, did
// not end within the time-out or crashed.
struct ProcessRun {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs `program` with `args`, feeding `input` on its standard input, and
// waits up to `timeoutMs` for its end. With `mergeChannels` the standard
// error goes into `out` as well.
ProcessRun runProgram(const QString &program, const QStringList &args, const QByteArray &input = {},
                      int timeoutMs = 30000, bool mergeChannels = false);

// The same, in `environment`, with both channels merged into `out`.
ProcessRun runProgramIn(const QProcessEnvironment &environment, const QString &program, const QStringList &args,
                        int timeoutMs = 30000);

// Runs the built brentola-tool.
ProcessRun runTool(const QStringList &args, const QByteArray &input = {});

} // namespace testsupport
