/*
 * Turns the addresses, lines and columns of the page's reports into places a developer can open: a
 * path relative to the content folder and, where the script has a source map, the original
 * position. stack() and firstPlace() pick frames out of a stack text and pass them to place(),
 * which asks mapOf() for the map. All files are read through readInside(), which accepts only
 * those inside the folder. Where a step finds nothing, the plainer form of the place is given
 * instead.
 */
#include "app/panels/fullViewPanel/ScriptLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// A frame of a stack: "    at name (where:line:column)" or "    at where:line:column".
const QRegularExpression &frameLine()
{
    static const QRegularExpression re(QStringLiteral("^(\\s*at (?:.*? \\()?)(\\S+?):(\\d+):(\\d+)(\\)?)$"));
    return re;
}

// The local path of a file address, or the empty text.
QString localPath(const QString &url)
{
    const QUrl u(url);
    return u.isLocalFile() ? QDir::cleanPath(u.toLocalFile()) : QString();
}

// The text a sourceMappingURL comment names in a script, the last one
// counting; empty when there is none.
QString mappingUrl(const QByteArray &script)
{
    static const QRegularExpression re(QStringLiteral("//[#@] sourceMappingURL=(\\S+)"));
    QString found;
    auto it = re.globalMatch(QString::fromUtf8(script));
    while (it.hasNext())
        found = it.next().captured(1);
    return found;
}

} // namespace

// Two forms of the folder are kept: the cleaned one shortens paths for display, the one with links
// resolved decides what may be read. The second is empty for a folder that does not exist, and
// then nothing is read.
ScriptLocator::ScriptLocator(QString contentFolder)
    : m_folder(QDir::cleanPath(std::move(contentFolder))), m_realFolder(QFileInfo(m_folder).canonicalFilePath())
{
}

QString ScriptLocator::relative(const QString &url) const
{
    const QString path = localPath(url);
    if (path.isEmpty())
        return url;
    if (path.startsWith(m_folder + QLatin1Char('/')))
        return path.mid(m_folder.size() + 1);
    return path;
}

QString ScriptLocator::place(const QString &url, int line, int column)
{
    if (line <= 0)
        return relative(url);
    // A map is looked up by line and column together, so a place without a column stays that of
    // the script.
    if (column <= 0)
        return QStringLiteral("%1:%2").arg(relative(url)).arg(line);
    const QString path = localPath(url);
    if (!path.isEmpty()) {
        if (const auto &map = mapOf(path)) {
            // The original path is made a file address again because relative() shortens only
            // those.
            if (const auto original = map->original(line, column))
                return QStringLiteral("%1:%2:%3")
                    .arg(relative(QUrl::fromLocalFile(original->path).toString()))
                    .arg(original->line)
                    .arg(original->column);
        }
    }
    return QStringLiteral("%1:%2:%3").arg(relative(url)).arg(line).arg(column);
}

QString ScriptLocator::stack(const QString &stackText)
{
    QStringList lines = stackText.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const auto m = frameLine().match(line);
        if (m.hasMatch())
            line = m.captured(1) + place(m.captured(2), m.captured(3).toInt(), m.captured(4).toInt()) + m.captured(5);
    }
    return lines.join(QLatin1Char('\n'));
}

QString ScriptLocator::firstPlace(const QString &stackText)
{
    for (const QString &line : stackText.split(QLatin1Char('\n'))) {
        const auto m = frameLine().match(line);
        if (m.hasMatch())
            return place(m.captured(2), m.captured(3).toInt(), m.captured(4).toInt());
    }
    return {};
}

// The reference points into m_maps or at the static empty value, so use it at once and do not keep
// it across another lookup.
const std::optional<SourceMap> &ScriptLocator::mapOf(const QString &scriptPath)
{
    static const std::optional<SourceMap> none;
    const auto known = m_maps.constFind(scriptPath);
    if (known != m_maps.cend())
        return *known;
    // A script that cannot be read is not remembered and is tried again next time; one that has no
    // map is remembered as such.
    const std::optional<QByteArray> script = readInside(scriptPath);
    if (!script)
        return none;
    std::optional<SourceMap> map;
    const QString named = mappingUrl(*script);
    const QString folder = QFileInfo(scriptPath).absolutePath();
    static const QRegularExpression inlineMap(QStringLiteral("^data:application/json[^,]*;base64,(.*)$"));
    if (const auto m = inlineMap.match(named); m.hasMatch()) {
        map = SourceMap::parse(QByteArray::fromBase64(m.captured(1).toLatin1()), folder);
    } else {
        // A named map is a file of the content folder; else the one beside
        // the script.
        QString mapPath = scriptPath + QStringLiteral(".map");
        // For js/app.js the name "maps/app.map" leads to js/maps/app.map. With no name, or one
        // holding "://", js/app.js.map is tried.
        if (!named.isEmpty() && !named.contains(QLatin1String("://")))
            mapPath = QDir::cleanPath(QDir(folder).filePath(QUrl::fromPercentEncoding(named.toUtf8())));
        if (const std::optional<QByteArray> bytes = readInside(mapPath))
            map = SourceMap::parse(*bytes, QFileInfo(mapPath).absolutePath());
    }
    return *m_maps.insert(scriptPath, std::move(map));
}

std::optional<QByteArray> ScriptLocator::readInside(const QString &path) const
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    // The comparison uses resolved paths, so a link or ".." that leads out of the folder is
    // refused. A missing file has an empty resolved path and is refused too.
    if (m_realFolder.isEmpty() || real.isEmpty() || !real.startsWith(m_realFolder + QLatin1Char('/')) || !info.isFile()
        || info.size() > MAX_READ_BYTES)
        return std::nullopt;
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The limit is given again because the file may have grown since its size was checked.
    return file.read(MAX_READ_BYTES);
}
