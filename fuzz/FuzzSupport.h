#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

class QEventLoop;

// What every fuzz target shares: the application object that the event loop
// needs, the way a broken invariant is reported, and a bounded event loop.
namespace fuzzsupport {

// Creates the one application object (headless, log kept off stderr);
// call it from LLVMFuzzerInitialize.
void startApplication(int *argc, char ***argv);

// A broken invariant: prints `what` and `detail` and aborts, so that the
// fuzzer keeps the input as a reproducer.
[[noreturn]] void fail(const char *what, const QString &detail = {});
inline void check(bool holds, const char *what, const QString &detail = {})
{
    if (!holds)
        fail(what, detail);
}

// Runs `loop` until something quits it or `timeoutMs` passes; false on the
// time-out.
bool runLoop(QEventLoop &loop, int timeoutMs);

// Text of bytes for a message: printable ASCII as it is, the rest escaped.
QString printable(const QByteArray &bytes);

// `value` as the JSON writer gives it back: a number that is not finite (a
// document may hold 1e999) is written as null.
QJsonValue asWritten(const QJsonValue &value);

} // namespace fuzzsupport
