/*
 * Gathers settings from several ini files and the command line into one map of texts, and reads
 * typed values out of it on demand. The constructor merges the files in order, then the overrides,
 * and notes each key's source, malformed lines and unknown keys. The typed getters never fail: a
 * limit or flag that cannot be used gives its default. problems() applies the same parsing helpers
 * to the same texts and reports what the getters pass over, so a change to a helper reaches both.
 */
#include "platform/app/Settings.h"

#include "platform/crypto/Ed25519Verifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace platform {

namespace {

const QString SETTINGS_FILE = QStringLiteral("settings.ini");

// A whole-number setting and the values it may take.
struct Range {
    QString key;
    // Both bounds are allowed values; fallback stands in when the text is missing, malformed or
    // outside them.
    qint64 min, max, fallback;
};

const QList<Range> &ranges()
{
    static const QList<Range> all = {
        {Settings::CONTENT_UNPACK_LIMIT_MIB, 1, 65536, Settings::DEFAULT_CONTENT_UNPACK_LIMIT_MIB},
        {Settings::CONTENT_START_LIMIT_MS, 1000, 600000, Settings::DEFAULT_CONTENT_START_LIMIT_MS},
    };
    return all;
}

// The key must be one listed in ranges(); any other reaches Q_UNREACHABLE, which is undefined
// behaviour in a release build. The reference stays valid because the list is static.
const Range &rangeOf(const QString &key)
{
    for (const Range &r : ranges()) {
        if (r.key == key)
            return r;
    }
    Q_UNREACHABLE();
}

// The value of a whole-number setting when it is given and in its range.
std::optional<qint64> inRange(const QString &text, const Range &range)
{
    bool ok = false;
    // The conversion fails on an empty text, on "12x" or "1.5", and on a number too large for 64
    // bits. With the range 1 to 65536, " 512 " and "65536" pass and "65537" does not.
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < range.min || n > range.max)
        return std::nullopt;
    return n;
}

// Case and surrounding blanks do not matter. Other texts, the empty one included, give nullopt, so
// that callers can tell a bad value from false.
std::optional<bool> flag(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// Why the lines of the settings file `path` are not all read: a line that is
// not "key = value" (comments and blank lines aside), or a key under a
// section, which the settings never look at.
QStringList formProblems(const QString &path)
{
    // QSettings reports only a status, without the line at fault, so the text is read here a
    // second time.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString())};
    QStringList found;
    QString section;
    int number = 0;
    for (const QString &each : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Counted before blank lines and comments are skipped, so the number is the line's place
        // in the file, from 1.
        ++number;
        const QString line = each.trimmed();
        // A comment starts with ";" (the ini reader takes "#" as part of a key).
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // [General] is the ini form of no section.
            section = line.mid(1, line.size() - 2).trimmed();
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        // The first "=" ends the key, and later ones belong to the value. An index of -1 (no "=")
        // and of 0 (no key) are both reported: "=x" is a problem, while "key=" is a key with an
        // empty value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            found.append(QStringLiteral("%1 line %2 is not key = value: %3").arg(path).arg(number).arg(line));
        else if (!section.isEmpty())
            found.append(QStringLiteral("%1 line %2: %3 lies in the section [%4] and is not read; settings take no sections")
                             .arg(path)
                             .arg(number)
                             .arg(line.left(equals).trimmed(), section));
    }
    return found;
}

// The pattern must cover the whole trimmed text, so "12a" does not match "\d+".
bool matches(const QString &text, const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text.trimmed()).hasMatch();
}

bool isKnown(const QString &key)
{
    for (const Settings::Key &k : Settings::keys()) {
        if (k.name == key)
            return true;
    }
    return false;
}

} // namespace

const QList<Settings::Key> &Settings::keys()
{
    // isKnown() goes by this list, so a new setting must be added here or files that use it are
    // noted as having an unknown key. The ranges and defaults in the texts are written out by
    // hand; a change to ranges() or to a default constant must be repeated in them.
    static const QList<Key> all = {
        {BASE_URL, QStringLiteral("The publisher's service base address: an http or https address with a host; "
                                  "a \"/\" is added at its end when missing.")},
        {OCR_URL, QStringLiteral("The text-recognition service base address: an http or https address with a host; "
                                 "a \"/\" is added at its end when missing.")},
        {PUSH_SENDER, QStringLiteral("The push sender project number (decimal digits).")},
        {ANALYTICS_TRACKING_ID, QStringLiteral("The analytics tracking id (\"UA-\" digits \"-\" digits); "
                                               "empty turns analytics off.")},
        {ANALYTICS_URL, QStringLiteral("The collection address of the analytics hits: an http or https address; "
                                       "none turns analytics off.")},
        {CONTENT_UNPACK_LIMIT_MIB, QStringLiteral("The largest total size in MiB a downloaded content archive may "
                                                  "unpack to: a whole number from 1 to 65536 (default 512).")},
        {CONTENT_START_LIMIT_MS, QStringLiteral("How long in ms the first page of a content update may take to send "
                                                "its start message before the update is rolled back: a whole number "
                                                "from 1000 to 600000 (default 20000).")},
        {UPDATE_PUBLIC_KEY, QStringLiteral("The public key content archives are signed with: base64 of a raw 32-byte "
                                           "Ed25519 public key; empty (the default) turns signing off.")},
        {DELTA_UPDATES, QStringLiteral("Whether a content update may come as the difference to the content in "
                                       "place: true (the default) or false.")},
    };
    return all;
}

QString Settings::systemFile()
{
    // The variable names a folder, not the file; unset and empty are treated alike.
    const QString dir = qEnvironmentVariable("BRENTOLA_SYSCONFDIR");
    return dir.isEmpty() ? SYSTEM_FILE : QDir(dir).filePath(SETTINGS_FILE);
}

QString Settings::userFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/brentola/")
           + SETTINGS_FILE;
}

// Later files replace earlier ones key by key, and the overrides come last. A key in both the
// package's and the user's file ends up with the user's text, and with the user's path as its
// source; an empty text replaces an earlier value too.
Settings::Settings(const QStringList &files, const QMap<QString, QString> &overrides)
{
    for (const QString &path : files) {
        // A missing file is no problem, so each file in the list is optional.
        if (!QFileInfo(path).isFile())
            continue;
        m_filesRead.append(path);
        QSettings file(path, QSettings::IniFormat);
        // childKeys() leaves out keys that lie under a section, so those never reach m_values;
        // formProblems() reports them.
        const QStringList keys = file.childKeys();
        const QStringList wrong = formProblems(path);
        m_fileProblems += wrong;
        // Added only when no single line was blamed, so that one fault is not reported twice.
        if (wrong.isEmpty() && file.status() != QSettings::NoError)
            m_fileProblems.append(QStringLiteral("%1 cannot be read as key = value lines").arg(path));
        for (const QString &key : keys) {
            // A value with commas comes back as a list; it is one text here.
            const QVariant v = file.value(key);
            m_values.insert(key, v.userType() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString());
            m_sources.insert(key, path);
            if (!isKnown(key))
                m_unknown.append(QStringLiteral("%1 in %2").arg(key, path));
        }
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        m_values.insert(it.key(), it.value());
        m_sources.insert(it.key(), FROM_COMMAND_LINE);
    }
    // Kept before the slashes are added, so that problems() quotes an address as it was written.
    m_given = m_values;
    // Resolving a relative path drops whatever follows the base's last "/", so a base ending in
    // "/api" would lose "api"; it becomes "/api/". An empty text stays empty.
    for (const QString &key : {BASE_URL, OCR_URL}) {
        auto it = m_values.find(key);
        if (it != m_values.end() && !it->isEmpty() && !it->endsWith(QLatin1Char('/')))
            it->append(QLatin1Char('/'));
    }
}

QString Settings::value(const QString &key) const
{
    // A key that was not given yields a null text, unlike one given as empty. problems() relies on
    // this difference, so the two must not be merged.
    return m_values.value(key);
}

QString Settings::source(const QString &key) const
{
    return m_sources.value(key, FROM_DEFAULT);
}

qint64 Settings::contentUnpackLimit() const
{
    const Range &range = rangeOf(CONTENT_UNPACK_LIMIT_MIB);
    // The product is computed in 64 bits, as the largest setting needs it: 65536 MiB is
    // 68719476736 bytes.
    return inRange(value(range.key), range).value_or(range.fallback) * 1024 * 1024;
}

int Settings::contentStartLimit() const
{
    const Range &range = rangeOf(CONTENT_START_LIMIT_MS);
    // The range ends at 600000, so the value fits an int.
    return int(inRange(value(range.key), range).value_or(range.fallback));
}

bool Settings::deltaUpdates() const
{
    const QString text = value(DELTA_UPDATES);
    // Only a text that flag() reads as false turns this off; a missing or unreadable one counts as
    // true.
    return text.isNull() || flag(text).value_or(true);
}

QString Settings::updatePublicKey() const
{
    return value(UPDATE_PUBLIC_KEY).trimmed();
}

bool Settings::isServiceAddress(const QString &address)
{
    // Strict mode refuses malformed text that the default mode would try to repair. The host is
    // tested separately, because an address can be valid without one.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

QStringList Settings::problems() const
{
    QStringList found = m_fileProblems;
    for (const QString &key : {BASE_URL, OCR_URL, ANALYTICS_URL}) {
        const QString address = value(key);
        // Only the analytics address may be missing. The other two give a null text when absent,
        // which is no address and is reported; an analytics address given as empty is reported
        // too.
        if (key == ANALYTICS_URL && address.isNull())
            continue;
        if (!isServiceAddress(address))
            found.append(QStringLiteral("%1 '%2' is not an http or https address with a host").arg(key, m_given.value(key)));
    }
    for (const Range &range : ranges()) {
        const QString text = value(range.key);
        // The getters use the default for such a value without a word; this is where it is
        // reported.
        if (!text.isNull() && !inRange(text, range))
            found.append(QStringLiteral("%1 '%2' is out of range: it must be a whole number from %3 to %4")
                             .arg(range.key, text)
                             .arg(range.min)
                             .arg(range.max));
    }
    // The key is public; its text may be shown.
    if (const QString key = updatePublicKey(); !key.isEmpty() && !Ed25519Verifier::fromBase64(key))
        found.append(QStringLiteral("%1 '%2' is not a key: it must be base64 of a raw %3-byte Ed25519 public key, or empty")
                         .arg(UPDATE_PUBLIC_KEY, value(UPDATE_PUBLIC_KEY))
                         .arg(Ed25519Verifier::KEY_SIZE));
    // A missing number is accepted, but an empty one is reported, since the pattern needs at least
    // one digit.
    if (const QString text = value(PUSH_SENDER); !text.isNull() && !matches(text, QStringLiteral("\\d+")))
        found.append(QStringLiteral("%1 '%2' is not decimal digits").arg(PUSH_SENDER, text));
    // Blank text is accepted here, as it turns analytics off. "UA-12-3" passes and "UA-12" does
    // not.
    if (const QString text = value(ANALYTICS_TRACKING_ID);
        !text.trimmed().isEmpty() && !matches(text, QStringLiteral("UA-\\d+-\\d+")))
        found.append(QStringLiteral("%1 '%2' is not \"UA-\" digits \"-\" digits, nor empty").arg(ANALYTICS_TRACKING_ID, text));
    // An empty text is reported here although deltaUpdates() reads it as true.
    if (const QString text = value(DELTA_UPDATES); !text.isNull() && !flag(text))
        found.append(QStringLiteral("%1 '%2' is not true or false").arg(DELTA_UPDATES, text));
    return found;
}

} // namespace platform
