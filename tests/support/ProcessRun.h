#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// What one run of a program gave; exitCode is -1 when it did not start, did
// not end within the time-out or crashed.
struct ProcessRun {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs `program` with `args`, feeding `input` on its standard input.
ProcessRun runProgram(const QString &program, const QStringList &args, const QByteArray &input = {});

// Runs the built brentola-tool.
ProcessRun runTool(const QStringList &args, const QByteArray &input = {});

} // namespace testsupport
