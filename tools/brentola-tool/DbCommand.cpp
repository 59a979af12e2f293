#include "Command.h"

#include "Int21h.h"

#include "platform/Log.h"
#include "platform/events/Event.h"
#include "platform/storage/SqlConnection.h"
#include "platform/storage/SqlErrorEvent.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>

#include <memory>

using platform::SqlConnection;

namespace {

// Shows what a store file holds, through the same connection code as the shell.
class DbCommand : public Command {
public:
    QString name() const override { return QStringLiteral("db"); }
    QString arguments() const override { return QStringLiteral("show FILE"); }
    QString description() const override
    {
        return QStringLiteral(
            "show: writes every row of the tables QuarnStore and ActionQueue of the SQLite\n"
            "file FILE (opened read-only), one compact JSON line per row:\n"
            "{\"row\":{COLUMN: VALUE, ...},\"table\":NAME}; blobs are written in Base64.\n"
            "Standard error tells how many rows each table holds (\"QuarnStore: 0 rows\").\n"
            "Exit status 1 when FILE is not a database holding both tables.");
    }

    int run(const QStringList &args, CommandIo &io) override
    {
        if (args.size() != 2 || args.first() != QLatin1String("show"))
            return usageError(io, QStringLiteral("expects show and one FILE"));
        const QString file = args.at(1);
        if (!QFileInfo(file).isFile())
            return fail(io, QStringLiteral("no such file: %1").arg(file));

        // The connection reports through the event loop (main's application).
        QEventLoop loop;
        QObject owner;
        SqlConnection connection;
        // The first failure is the one that tells: after a failed open,
        // the statements queued behind it only find no open database.
        QString failure;
        const auto failWith = [&](const QString &message) {
            if (failure.isNull())
                failure = message;
            loop.quit();
        };
        connection.addEventListener(SqlConnection::ERROR, &owner, [&](platform::Event &e) {
            failWith(static_cast<platform::SqlErrorEvent &>(e).error().message);
        });
        connection.openAsync(file, SqlConnection::Mode::Read);

        QStringList lines;
        QStringList counts;
        int pending = 0;
        for (const QString &table : {QStringLiteral("QuarnStore"), QStringLiteral("ActionQueue")}) {
            ++pending;
            // Both statements queue behind the open on the connection.
            connection.execute({QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table), {}},
                               {&owner,
                                [&, table](const platform::SqlResult &result) {
                                    for (const QVariantMap &row : result.rows)
                                        lines << line(table, row);
                                    counts << table + QStringLiteral(": ")
                                                  + platform::Log::count(result.rows.size(), QStringLiteral("row"));
                                    if (--pending == 0)
                                        loop.quit();
                                },
                                [&](const platform::SqlError &error) { failWith(error.message); }});
        }
        loop.exec();
        if (!failure.isNull())
            return fail(io, QStringLiteral("%1: %2").arg(file, failure));
        for (const QString &text : lines)
            io.out(text + QLatin1Char('\n'));
        for (const QString &text : counts)
            io.errorLine(text);
        return Success;
    }

private:
    static QString line(const QString &table, const QVariantMap &row)
    {
        QJsonObject values;
        // QVariantMap is ordered by key, so the columns are visited by name and not in the order
        // the table declares them.
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            const QVariant &v = it.value();
            // A blob can hold bytes that are not valid text, which a JSON string could not carry
            // without loss, so it goes in as Base64.
            if (v.metaType().id() == QMetaType::QByteArray)
                values.insert(it.key(), QString::fromLatin1(v.toByteArray().toBase64()));
            else
                values.insert(it.key(), QJsonValue::fromVariant(v));
        }
        return Int21h::jsonEncode(QJsonObject{{QStringLiteral("table"), table}, {QStringLiteral("row"), values}}, true);
    }
};

} // namespace

std::unique_ptr<Command> makeDbCommand()
{
    return std::make_unique<DbCommand>();
}
