/*
 * Holds one configuration document as a JSON object and reads, writes and compares it. Text comes
 * in through fromJson and goes out through toJson, and load and save wrap these two around a file.
 * A newer document waits in m_lastVersion until updateToLastVersion moves it into this archive.
 * The download queue is separate state, made on demand and replaced through setDownloader.
 */
#include "app/data/DataArchive.h"

#include "Int21h.h"
#include "app/data/StoreFiles.h"
#include "rfile/RfQueueDownload.h"
#include "rfile/RfSynchFile.h"
#include "rfile/RfSynchFileDowloader.h"

#include <QTimer>

DataArchive::DataArchive(const QJsonValue &document)
{
    // An empty object still counts as a document; with anything else m_document stays unset, which
    // member() answers differently from a document that lacks the member.
    if (document.isObject())
        m_document = document.toObject();
}

DataArchive::~DataArchive() = default;

RfQueueDownload &DataArchive::downloader()
{
    if (!m_downloader)
        m_downloader.reset(new RfQueueDownload());
    return *m_downloader.get();
}

void DataArchive::setDownloader(RfQueueDownload *queue)
{
    // The queue let go of may be the one firing right now.
    m_downloader.reset(queue);
}

void DataArchive::forceDownloads()
{
    RfQueueDownload &queue = downloader();
    for (const RfDataForDownload &entry : AllResources()) {
        auto file = std::make_shared<RfSynchFile>(entry.remoteUrl, entry.localPath, RfSynchFile::RESPONSE_BINARY, false);
        file->downloadCachePolicy = RfSynchFileDowloader::DCACHE_IFNOTEXIST;
        queue.append(file);
    }
    // A queue dropped in the meantime is gone, and so is the start.
    QTimer::singleShot(200, &queue, [&queue] { queue.start(true, false); });
}

std::shared_ptr<DataArchive> DataArchive::fromJson(const QString &text)
{
    const QJsonValue document = Int21h::jsonDecode(text);
    if (!document.isObject())
        return nullptr;
    return std::make_shared<DataArchive>(document);
}

QString DataArchive::toJson(const DataArchive *archive)
{
    if (!archive || !archive->m_document)
        return {};
    return Int21h::jsonEncode(*archive->m_document);
}

std::shared_ptr<DataArchive> DataArchive::load(const QString &file)
{
    const std::shared_ptr<DataArchive> archive = fromJson(StoreFiles::readTextFile(file, false));
    return archive ? archive : std::make_shared<DataArchive>();
}

bool DataArchive::save(const DataArchive *archive, const QString &file)
{
    // A null text means there is nothing to store, so the file goes; a document that is an empty
    // object still encodes to text and is written.
    const QString text = toJson(archive);
    if (text.isNull())
        return StoreFiles::removeFile(file);
    return StoreFiles::writeTextFile(file, text, false);
}

QString DataArchive::member(const QString &name) const
{
    if (!m_document)
        return QStringLiteral("");
    return Int21h::textOf(m_document->value(name));
}

// Null parts stay distinguishable from empty ones: "2.1" with no data version gives "2.1/null",
// while an archive without a document gives "/".
QString DataArchive::UpdateFullVersion() const
{
    auto part = [](const QString &text) { return text.isNull() ? QStringLiteral("null") : text; };
    return part(UpdateIPAVersion()) + QLatin1Char('/') + part(UpdateDATAVersion());
}

void DataArchive::setZipUrl(const QString &url)
{
    if (m_document)
        m_document->insert(QStringLiteral("ZipUrl"), url);
}

QJsonValue DataArchive::Data() const
{
    if (!m_document || !m_document->contains(QStringLiteral("Data")))
        return QJsonValue::Null;
    return m_document->value(QStringLiteral("Data"));
}

// Any difference counts, a lower number too, since nothing is parsed or ordered: "1/9" is newer
// than a stored "1/10".
bool DataArchive::isNewerThan(const DataArchive &stored) const
{
    return UpdateFullVersion() != stored.UpdateFullVersion();
}

bool DataArchive::namesNewZipThan(const DataArchive &stored) const
{
    const QString url = ZipUrl();
    return !url.isEmpty() && url != stored.ZipUrl();
}

bool DataArchive::updateToLastVersion()
{
    // The queue goes even when no version is pending; the return value speaks for the document
    // alone.
    setDownloader(nullptr);
    if (!m_lastVersion)
        return false;
    m_lastVersion->setDownloader(nullptr);
    m_document = m_lastVersion->m_document;
    m_lastVersion.reset();
    return true;
}
