/*
 * Turns content addresses into URLs and decides whether they may be loaded. Both steps read the
 * folders from the current Platform, so without one a relative address stays relative and every
 * file URL is refused.
 */
#include "platform/net/LoadPolicy.h"

#include "platform/app/Platform.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// The path with "." and ".." resolved, and its links too when it exists.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so only the text of the path
    // can be cleaned then.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool inside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = realPath(folder);
    // The added slash keeps siblings out: with root /data/app, /data/app/x is inside but
    // /data/application is not.
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

QUrl LoadPolicy::resolve(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.scheme().isEmpty())
        return url;
    const Platform *p = Platform::current();
    const QString base = p ? p->folders().applicationDirectory() : QString();
    if (base.isEmpty())
        return url;
    // Resolving replaces whatever follows the last slash of the base: with /data/app/, img/a.png
    // gives /data/app/img/a.png; without the ending slash it would give /data/img/a.png.
    return QUrl::fromLocalFile(base + QLatin1Char('/')).resolved(url);
}

QString LoadPolicy::refusal(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return {};
    if (scheme != QLatin1String("file"))
        return QStringLiteral("Addresses of the scheme \"%1\" are not loaded").arg(url.scheme());
    const Platform *p = Platform::current();
    const QString path = realPath(url.toLocalFile());
    if (p && (inside(path, p->folders().applicationDirectory()) || inside(path, p->folders().storageDirectory())))
        return {};
    return QStringLiteral("Files outside the application and storage folders are not loaded");
}

} // namespace platform
