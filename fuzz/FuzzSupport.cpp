/*
 * Helpers that abort on a broken invariant, bound an event loop with a timer, escape bytes and
 * predict how JSON survives writing. The timer and loops need the application object, so
 * startApplication() comes first.
 */
#include "FuzzSupport.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

void startApplication(int *argc, char ***argv)
{
    platform::Log::setEchoToStderr(false);
    static QCoreApplication app(*argc, *argv);
}

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

bool runLoop(QEventLoop &loop, int timeoutMs)
{
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    watchdog.start(timeoutMs);
    // A quit() made before exec() starts is not remembered; such a run lasts until the watchdog
    // fires.
    loop.exec();
    return !timedOut;
}

QString printable(const QByteArray &bytes)
{
    QString out;
    for (char c : bytes) {
        // The backslash is escaped too, as \x5c, so input text cannot pass for an escape. Bytes
        // from 0x80 fail one range test whether char is signed or not.
        if (c >= 0x20 && c < 0x7f && c != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return out;
}

QJsonValue asWritten(const QJsonValue &value)
{
    if (value.isDouble() && !std::isfinite(value.toDouble()))
        return QJsonValue(QJsonValue::Null);
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(asWritten(element));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // Only values are replaced, in a copy, so keys and the caller's object stay unchanged.
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = asWritten(it.value());
        return object;
    }
    return value;
}

} // namespace fuzzsupport
