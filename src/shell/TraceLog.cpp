/*
 * Turns untyped values into log lines: error and warning prefix their text and pass it to write,
 * which packs its arguments for line to render and join.
 */
#include "TraceLog.h"

#include "ValueText.h"

#include "platform/Log.h"

#include <QStringList>

void TraceLog::line(const QVariantList &values)
{
    QStringList texts;
    for (const QVariant &v : values)
        texts.append(ValueText::textForm(v));
    platform::Log::line(texts.join(QLatin1Char(',')));
}

void TraceLog::error(const QString &text)
{
    write(QStringLiteral("*ERRORE* ") + text);
}

void TraceLog::warning(const QString &text)
{
    write(QStringLiteral("*WARNING* ") + text);
}
