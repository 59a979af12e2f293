/*
 * Builds the start check's report as one list of lines, each marked as a fact or as a problem.
 * run() takes the folders, descriptor, database and settings in turn and checkDatabase() appends
 * to the same list, so the order of the calls is the order of the report. A problem does not end
 * the run, except that nothing more is looked at when the application folder is not there. The
 * database part reads the package's file and a scratch one built from the schema with the same
 * query, then compares the two. Those queries answer through callbacks, which tablesOf() turns
 * into a plain return value by waiting in an event loop.
 */
#include "platform/app/StartCheck.h"

#include "platform/Log.h"
#include "platform/events/Event.h"
#include "platform/storage/SqlConnection.h"
#include "platform/storage/SqlErrorEvent.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <variant>

namespace platform {

namespace {

// Table name to its column names.
using Tables = QMap<QString, QStringList>;

// The tables and columns of the database `file`, opened in `mode` (Create
// builds it from `script`), or why it cannot be read.
std::variant<Tables, QString> tablesOf(const QString &file, SqlConnection::Mode mode, const QString &script = {})
{
    // The callbacks below write to these locals by reference, so the function must not return
    // before one of them has run; the loop at the end does that waiting. Other events of the
    // thread are handled meanwhile.
    QEventLoop loop;
    QObject owner;
    SqlConnection connection;
    // A text in the variant means failure. This one is returned when the loop ends without an
    // answer, for example because the application quits.
    std::variant<Tables, QString> outcome = QStringLiteral("no answer");
    connection.addEventListener(SqlConnection::ERROR, &owner, [&](Event &e) {
        outcome = static_cast<SqlErrorEvent &>(e).error().message;
        loop.quit();
    });
    connection.openAsync(file, mode, script);
    connection.execute({QStringLiteral("SELECT m.name AS t, p.name AS c FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                                       "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'"),
                        {}},
                       {&owner,
                        [&](const SqlResult &result) {
                            Tables tables;
                            // operator[] makes the empty column list at a table's first row, and
                            // later rows append to it. A database without tables gives an empty
                            // map, which counts as success.
                            for (const QVariantMap &row : result.rows)
                                tables[row.value(QStringLiteral("t")).toString()].append(row.value(QStringLiteral("c")).toString());
                            outcome = tables;
                            loop.quit();
                        },
                        [&](const SqlError &error) {
                            outcome = error.message;
                            loop.quit();
                        }});
    loop.exec();
    return outcome;
}

// What a run would use for `key`, and where it comes from. Addresses are
// shown as the log shows them, without a user part or query.
QString shown(const Settings &settings, const QString &key)
{
    // Null means that neither a file nor an option gave the key, while an empty text was given as
    // such. Only a null value is replaced by the default of the numeric and delta settings.
    const QString value = settings.value(key);
    QString used = value;
    if (key == Settings::BASE_URL || key == Settings::OCR_URL || key == Settings::ANALYTICS_URL)
        used = Log::address(value);
    else if (key == Settings::UPDATE_PUBLIC_KEY && value.isEmpty())
        used = QStringLiteral("none, archives are not signed");
    else if (value.isNull() && key == Settings::CONTENT_UNPACK_LIMIT_MIB)
        used = QString::number(settings.contentUnpackLimit() / (1024 * 1024));
    else if (value.isNull() && key == Settings::CONTENT_START_LIMIT_MS)
        used = QString::number(settings.contentStartLimit());
    else if (value.isNull() && key == Settings::DELTA_UPDATES)
        used = settings.deltaUpdates() ? QStringLiteral("true") : QStringLiteral("false");
    const QString source = settings.source(key);
    // All texts go into one arg() call, which fills the places in a single pass, so a value that
    // itself contains "%2" is shown unchanged.
    if (value.isNull())
        return QStringLiteral("%1: %2 (%3)").arg(key, used.isEmpty() ? QStringLiteral("not set") : used, source);
    return QStringLiteral("%1: %2 (from %3)").arg(key, used, source);
}

} // namespace

StartCheck::StartCheck(Platform::Options options, Store store) : m_options(std::move(options)), m_store(std::move(store)) {}

QList<StartCheck::Line> StartCheck::run() const
{
    QList<Line> lines;
    auto use = [&](const QString &text) { lines.append({text, false}); };
    auto problem = [&](const QString &text) { lines.append({text, true}); };

    // The descriptor comes first because its id is needed to work out the folders. Inspect mode
    // keeps the check from creating them.
    const PackageDescriptor descriptor(m_options.descriptorFile());
    const Folders folders = m_options.folders(descriptor.id(), Folders::Mode::Inspect);
    const QString &application = folders.applicationDirectory();
    const QStringList folderProblems = Platform::folderProblems(folders, m_options.contentDirectory);
    for (const QString &each : folderProblems)
        problem(each);
    // The descriptor, the database and the settings are not reported without an application
    // folder; the folder problems gathered so far are the whole answer.
    if (!QFileInfo(application).isDir())
        return lines;
    use(QStringLiteral("package: ") + application);
    if (const QString why = descriptor.problem(); why.isEmpty())
        use(QStringLiteral("descriptor: %1 (id %2, version %3)").arg(descriptor.filePath(), descriptor.id(), descriptor.versionNumber()));
    else
        problem(QStringLiteral("the descriptor %1 cannot be read: %2").arg(descriptor.filePath(), why));
    // The folders are listed as usable only when none of them has a problem. The question of who
    // holds the storage folder is asked either way.
    if (folderProblems.isEmpty()) {
        for (const QString &folder : {folders.storageDirectory(), folders.cacheDirectory()})
            use((folder == folders.storageDirectory() ? QStringLiteral("storage folder: ") : QStringLiteral("cache folder: "))
                + folder + (QFileInfo::exists(folder) ? QString() : QStringLiteral(" (to be created)")));
        if (!m_options.contentDirectory.isEmpty())
            use(QStringLiteral("content folder: ") + QDir(m_options.contentDirectory).absolutePath());
    }
    if (const QString holder = Platform::storageHolder(folders.storageDirectory()); !holder.isEmpty())
        problem(holder);
    checkDatabase(application, lines);

    // Built from the same files and options as the run's settings, so the report shows the values
    // after overriding, not the content of a single file.
    const Settings settings(m_options.allSettingsFiles(), m_options.settings);
    for (const QString &file : settings.filesRead())
        use(QStringLiteral("settings file: ") + file);
    for (const Settings::Key &key : Settings::keys())
        use(shown(settings, key.name));
    for (const QString &unknown : settings.unknownKeys())
        problem(QStringLiteral("unknown setting ") + unknown);
    for (const QString &wrong : settings.problems())
        problem(wrong);
    return lines;
}

void StartCheck::checkDatabase(const QString &applicationDirectory, QList<Line> &lines) const
{
    // The path is relative to the application folder. A package without a database is a fact and
    // not a problem, since the store can be built from the schema alone.
    const QString shipped = QDir(applicationDirectory).filePath(m_store.shippedDatabase);
    if (!QFileInfo::exists(shipped)) {
        lines.append({QStringLiteral("database: none in the package; the store is built from the schema"), false});
        return;
    }
    // The scratch folder is deleted with everything in it when this method returns, after
    // tablesOf() has already closed its connection.
    QTemporaryDir scratch;
    const auto expected = tablesOf(scratch.filePath(QStringLiteral("schema.sqlite")), SqlConnection::Mode::Create, m_store.schema);
    const auto found = tablesOf(shipped, SqlConnection::Mode::Read);
    // Both results are tested before std::get below, which would throw on the wrong alternative.
    // If both failed, only the package's database is reported.
    if (const auto *error = std::get_if<QString>(&found)) {
        lines.append({QStringLiteral("the database %1 cannot be read: %2").arg(shipped, *error), true});
        return;
    }
    if (const auto *error = std::get_if<QString>(&expected)) {
        lines.append({QStringLiteral("the store's schema cannot be built: ") + *error, true});
        return;
    }
    const Tables &want = std::get<Tables>(expected);
    const Tables &have = std::get<Tables>(found);
    QStringList missing;
    // Compares in one direction: tables and columns that only the package has are accepted, and
    // column types are not looked at. If the schema has t(a, b) and the package t(a), the result
    // is "the column t.b".
    for (auto it = want.constBegin(); it != want.constEnd(); ++it) {
        if (!have.contains(it.key())) {
            missing.append(QStringLiteral("the table ") + it.key());
            // A missing table is named once, without listing its columns too.
            continue;
        }
        for (const QString &column : it.value()) {
            if (!have.value(it.key()).contains(column))
                missing.append(QStringLiteral("the column %1.%2").arg(it.key(), column));
        }
    }
    if (missing.isEmpty())
        lines.append({QStringLiteral("database: %1 (tables %2)").arg(shipped, QStringList(want.keys()).join(QStringLiteral(", "))), false});
    else
        lines.append({QStringLiteral("the database %1 does not match the schema: it lacks %2").arg(shipped, missing.join(QStringLiteral(", "))), true});
}

} // namespace platform
