/*
 * Rebuilds a zip archive from an older local one and byte ranges fetched over HTTP, as a chain of
 * events. The start parses the local directory and asks for the new archive's tail; each answer
 * enters through onAnswer, which adds its parts to m_held and lets m_step choose the next stage.
 * The plan splits the new archive into m_copies and m_fetch, m_pending is then emptied request by
 * request, and the ordered pieces go to a FileSplice. Failures go through fail, which ends the
 * work before it dispatches its event.
 */
#include "app/data/ArchiveDelta.h"

#include "web/RangeRequest.h"

#include "platform/Log.h"
#include "platform/files/FileSplice.h"
#include "platform/zip/ZipFields.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using platform::ByteRanges;
using platform::FileSplice;
using platform::Log;
using platform::ZipDirectory;

namespace {
// What a multipart answer adds to each part (boundary and headers), at most.
constexpr qint64 PART_FRAMING = 256;
} // namespace

ArchiveDelta::ArchiveDelta(QObject *parent) : platform::EventDispatcher(parent) {}

ArchiveDelta::~ArchiveDelta()
{
    dispose();
}

void ArchiveDelta::start(const QString &url, const QString &installed, const QString &target)
{
    // Drops a request or write still running from an earlier start before the fields are reset, so
    // that its result cannot mix with the new state.
    dispose();
    m_url = url;
    m_installed = installed;
    m_target = target;
    m_reason.clear();
    m_figures = {};
    m_etag.clear();
    m_size = -1;
    m_held.clear();
    m_fetch.clear();
    m_copies.clear();
    m_pending.clear();
    m_singleRanges = false;
    QString error;
    m_old = ZipDirectory::read(installed, &error);
    if (!m_old) {
        // FAILED is dispatched before start returns here, so listeners must be added before the
        // call. A file already standing at the target is removed as well.
        fail(QStringLiteral("the installed archive's directory does not parse: ") + error);
        return;
    }
    m_step = Step::End;
    m_request.reset(new RangeRequest(this));
    m_request->addEventListener(RangeRequest::COMPLETE, this, &ArchiveDelta::onAnswer);
    ++m_figures.requests;
    // A suffix range, "bytes=-65536", gets the tail without knowing the archive's size. There is
    // no ETag to send yet; onEnd takes it from this answer for the later requests.
    m_request->start(m_url, "bytes=-" + QByteArray::number(END_BYTES), {}, END_BYTES);
}

void ArchiveDelta::request(const QList<Range> &ranges)
{
    qint64 bytes = 0;
    // Allows for the framing of each part: two ranges of 1000 bytes count as 2000 + 2 * 256 =
    // 2512.
    for (const Range &range : ranges)
        bytes += range.length() + PART_FRAMING;
    m_request.reset(new RangeRequest(this));
    m_request->addEventListener(RangeRequest::COMPLETE, this, &ArchiveDelta::onAnswer);
    ++m_figures.requests;
    m_request->start(m_url, ByteRanges::header(ranges), m_etag, bytes);
}

void ArchiveDelta::onAnswer(platform::Event &)
{
    RangeRequest *answer = m_request.get();
    if (!answer)
        return;
    // Counted before the error check, so that the figures include what a failed answer
    // transferred.
    m_figures.bytesReceived += answer->bytesReceived();
    if (!answer->error().isEmpty()) {
        fail(answer->error());
        return;
    }
    // m_size is -1 until onEnd accepts the first answer, so this applies from the second one on.
    // With another total, the offsets already worked out would point into a different file.
    if (m_size >= 0 && answer->total() != m_size) {
        fail(QStringLiteral("the archive changed while it was fetched"));
        return;
    }
    for (const ByteRanges::Part &part : answer->parts())
        m_held.push_back(part);
    switch (m_step) {
    case Step::End:
        onEnd();
        break;
    case Step::Directory:
        onDirectory();
        break;
    case Step::Pieces:
        onPieces();
        break;
    default:
        break;
    }
}

void ArchiveDelta::onEnd()
{
    const qint64 total = m_request->total();
    // For 1,000,000 bytes the tail starts at 934,464. An archive shorter than END_BYTES gives 0,
    // and the answer must then be the whole file.
    const qint64 first = std::max<qint64>(0, total - END_BYTES);
    if (m_held.size() != 1 || m_held[0].first != first || m_held[0].bytes.size() != total - first) {
        fail(QStringLiteral("the server did not answer the archive's last %1 bytes as asked").arg(END_BYTES));
        return;
    }
    m_size = total;
    m_figures.archiveSize = total;
    m_etag = m_request->etag();
    QString error;
    const auto location = ZipDirectory::locate(m_held[0].bytes, quint64(total), &error);
    if (!location) {
        fail(QStringLiteral("the new archive's end does not parse: ") + error);
        return;
    }
    m_location = *location;
    // The whole directory lies within the tail already held, so a second request is not needed.
    if (qint64(m_location.offset) >= first) {
        onDirectory();
        return;
    }
    // The end record says how large the directory is: it is held in memory
    // as the pieces are, so the same bound applies.
    if (qint64(m_location.size) > MAX_FETCH_BYTES) {
        fail(QStringLiteral("its central directory holds %1, more than the %2 a delta fetches")
                 .arg(Log::count(qint64(m_location.size), QStringLiteral("byte")))
                 .arg(MAX_FETCH_BYTES));
        return;
    }
    m_step = Step::Directory;
    // Asks only for what lies before the tail; received later joins the two. With the directory at
    // 900,000 and the tail from 934,464, this fetches 900,000 to 934,463.
    request({Range{qint64(m_location.offset), first - 1}});
}

void ArchiveDelta::onDirectory()
{
    // An archive without entries has an empty directory. Its range would end before it starts, and
    // received gives null for that, which the next check takes for missing bytes; hence the empty
    // but non-null array.
    const QByteArray bytes =
        m_location.size == 0 ? QByteArray("")
                             : received({qint64(m_location.offset), qint64(m_location.offset + m_location.size) - 1});
    if (bytes.isNull()) {
        fail(QStringLiteral("the server did not answer the central directory as asked"));
        return;
    }
    QString error;
    auto next = ZipDirectory::parse(bytes, m_location, &error);
    if (!next) {
        fail(QStringLiteral("the new archive's central directory does not parse: ") + error);
        return;
    }
    m_new = std::move(next);
    // On false, plan has already gone through fail, so nothing more may be done here.
    if (!plan(*m_new))
        return;
    m_step = Step::Pieces;
    fetchNext();
}

bool ArchiveDelta::plan(const ZipDirectory &next)
{
    // The records to fetch and the gaps between them (a prefix, unused
    // bytes), in order; the rest is copied.
    std::vector<Range> wanted;
    std::vector<Copy> copies;
    // The first byte not yet covered by an earlier record. The walk relies on the entries coming
    // in the order of their offsets.
    qint64 at = 0;
    for (const ZipDirectory::Entry &entry : next.entries()) {
        if (qint64(entry.offset) > at)
            wanted.push_back({at, qint64(entry.offset) - 1});
        const ZipDirectory::Entry *old = m_old->find(entry.name);
        const qint64 length = qint64(entry.end - entry.offset);
        // The checksum and sizes describe the content, while the record also holds the local
        // header with its variable fields. The record lengths must agree too, since a copy has to
        // fill exactly the new entry's place.
        if (old && old->crc32 == entry.crc32 && old->method == entry.method
            && old->compressedSize == entry.compressedSize && old->size == entry.size
            && qint64(old->end - old->offset) == length)
            copies.push_back({qint64(entry.offset), qint64(old->offset), length});
        else if (length > 0)
            wanted.push_back({qint64(entry.offset), qint64(entry.end) - 1});
        at = qint64(entry.end);
    }
    if (qint64(m_location.offset) > at)
        wanted.push_back({at, qint64(m_location.offset) - 1});
    for (const Range &range : wanted) {
        // Ranges 0 to 999 and 50,000 to 59,999 have 49,000 bytes between them, less than
        // MERGE_GAP, and become 0 to 59,999. That fetches some bytes needlessly but saves a range.
        if (!m_fetch.empty() && range.first - m_fetch.back().last - 1 < MERGE_GAP)
            m_fetch.back().last = range.last;
        else
            m_fetch.push_back(range);
    }
    // A copy that a merged range spans is fetched with it.
    size_t f = 0;
    // Both lists ascend, so f never has to go back. Fetched ranges begin and end at record bounds,
    // so a copy lies wholly inside one or wholly outside, and testing its first byte is enough.
    for (const Copy &copy : copies) {
        while (f < m_fetch.size() && m_fetch[f].last < copy.to)
            ++f;
        if (f < m_fetch.size() && m_fetch[f].first <= copy.to)
            continue;
        m_copies.push_back(copy);
        m_figures.bytesReused += copy.length;
    }
    m_figures.filesReused = int(m_copies.size());
    // Includes entries that could have been copied but fell inside a merged range.
    m_figures.filesFetched = int(next.entries().size() - m_copies.size());
    qint64 toFetch = 0;
    for (const Range &range : m_fetch) {
        if (!received(range).isNull())
            continue; // among the end's bytes
        m_pending.append(range);
        toFetch += range.length();
    }
    // Only bytes not yet held count. Up to 64 MiB of archive the half share is the tighter limit,
    // beyond that the 32 MiB bound; a fetch exactly at the limit still goes ahead.
    if (toFetch > qint64(double(m_size) * MAX_FETCH_SHARE) || toFetch > MAX_FETCH_BYTES) {
        fail(QStringLiteral("it would fetch %1 of the archive's %2")
                 .arg(toFetch)
                 .arg(Log::count(m_size, QStringLiteral("byte"))));
        return false;
    }
    return true;
}

void ArchiveDelta::fetchNext()
{
    // Also true straight after planning when everything is copied or lies in the tail.
    if (m_pending.isEmpty()) {
        write(*m_new);
        return;
    }
    // The ranges asked for are the first m_asked of m_pending, and they stay there until onPieces
    // has looked at them.
    m_asked = m_singleRanges ? 1 : std::min<int>(MAX_RANGES_PER_REQUEST, int(m_pending.size()));
    request(m_pending.mid(0, m_asked));
}

void ArchiveDelta::onPieces()
{
    int answered = 0;
    // Here answered counts the ranges still missing and is the index to look at next: removing a
    // received range moves its successor into the same place. Of three asked with only the second
    // received, it ends at 2, so one was got.
    for (int i = 0; i < m_asked; ++i) {
        if (!received(m_pending[answered]).isNull())
            m_pending.removeAt(answered);
        else
            ++answered;
    }
    const int got = m_asked - answered;
    // Without this stop, the same request would be repeated endlessly.
    if (got == 0) {
        fail(QStringLiteral("the server's answer holds none of the ranges asked for"));
        return;
    }
    // A server that answers a request for several ranges with fewer is
    // asked for one range at a time from now on.
    if (got < m_asked)
        m_singleRanges = true;
    // Ranges left unanswered are still at the front of m_pending and are asked for again first.
    fetchNext();
}

QByteArray ArchiveDelta::received(const Range &range) const
{
    QByteArray bytes;
    qint64 at = range.first;
    while (at <= range.last) {
        // Parts may lie in any order and a range may span several, so the part holding the next
        // byte is looked up at each step. One missing byte makes the whole result null.
        const auto part = std::find_if(m_held.begin(), m_held.end(), [at](const ByteRanges::Part &p) {
            return p.first <= at && at < p.first + p.bytes.size();
        });
        if (part == m_held.end())
            return {};
        // Takes up to the end of the range or of the part, whichever comes first. For 900,000 to
        // 999,999 with parts from 900,000 and 934,464, the steps are 34,464 and 65,536 bytes.
        const qint64 length = std::min(range.last + 1, part->first + part->bytes.size()) - at;
        bytes += QByteArrayView(part->bytes).sliced(at - part->first, length);
        at += length;
    }
    return bytes;
}

bool ArchiveDelta::fetchedHeadersMatch(const ZipDirectory &next) const
{
    size_t c = 0;
    for (const ZipDirectory::Entry &entry : next.entries()) {
        while (c < m_copies.size() && m_copies[c].to < qint64(entry.offset))
            ++c;
        // A copied record comes from the installed archive and not from the server's answers, so
        // m_held need not contain its header.
        if (c < m_copies.size() && m_copies[c].to == qint64(entry.offset))
            continue;
        // The fixed part of a zip local header is 30 bytes, with the name's length at offset 26
        // and the name right after it: an 8-byte name occupies bytes 30 to 37 of the record.
        const QByteArray header = received({qint64(entry.offset), qint64(entry.offset) + 29});
        if (header.size() != 30 || platform::ZipFields::read(header, 0, 4) != platform::ZipFields::LOCAL_HEADER_SIGNATURE)
            return false;
        const qint64 nameLength = qint64(platform::ZipFields::read(header, 26, 2));
        if (nameLength != entry.name.size()
            || (nameLength > 0 && received({qint64(entry.offset) + 30, qint64(entry.offset) + 29 + nameLength}) != entry.name))
            return false;
    }
    return true;
}

void ArchiveDelta::write(const ZipDirectory &next)
{
    if (!fetchedHeadersMatch(next)) {
        fail(QStringLiteral("a fetched entry does not start with its own local header"));
        return;
    }
    // The copies and the fetched ranges tile the entries' records; the
    // directory and the end follow.
    struct Next {
        qint64 to;
        const Copy *copy;
        const Range *range;
    };
    std::vector<Next> order;
    for (const Copy &copy : m_copies)
        order.push_back({copy.to, &copy, nullptr});
    for (const Range &range : m_fetch)
        order.push_back({range.first, nullptr, &range});
    std::sort(order.begin(), order.end(), [](const Next &a, const Next &b) { return a.to < b.to; });
    std::vector<FileSplice::Piece> pieces;
    qint64 at = 0;
    for (const Next &next : order) {
        // Each piece must start where the one before ended. An overlap fails here just as a hole
        // does.
        if (next.to != at) {
            fail(QStringLiteral("the pieces leave a gap at byte %1").arg(at));
            return;
        }
        // A copy names the installed file with an offset and length; a fetched piece has no file
        // name and carries its bytes itself.
        if (next.copy) {
            pieces.push_back({m_installed, next.copy->from, next.copy->length, {}});
            at += next.copy->length;
        } else {
            pieces.push_back({{}, 0, 0, received(*next.range)});
            at += next.range->length();
        }
    }
    // What remains after the last record is the directory and the end record, both in m_held.
    if (at < m_size)
        pieces.push_back({{}, 0, 0, received({at, m_size - 1})});
    m_step = Step::Writing;
    m_splice.reset(new FileSplice(this));
    m_splice->addEventListener(FileSplice::COMPLETE, this, &ArchiveDelta::onWritten);
    m_splice->addEventListener(FileSplice::ERROR, this, &ArchiveDelta::onWritten);
    m_splice->write(m_target, std::move(pieces));
}

void ArchiveDelta::onWritten(platform::Event &event)
{
    if (event.type() == FileSplice::ERROR) {
        fail(QStringLiteral("the archive could not be written: ") + m_splice->error());
        return;
    }
    // The tiling added up planned lengths, not bytes written, so the size on disk is compared as
    // well.
    if (QFileInfo(m_target).size() != m_size) {
        fail(QStringLiteral("the rebuilt archive holds %1, not %2")
                 .arg(Log::count(QFileInfo(m_target).size(), QStringLiteral("byte")))
                 .arg(m_size));
        return;
    }
    // The state is back to idle before the event goes out, so a listener may call start again.
    m_step = Step::Idle;
    m_splice.reset();
    platform::Event done(COMPLETE);
    dispatchEvent(done);
}

void ArchiveDelta::fail(const QString &reason)
{
    // The writer is let go before its target file is removed.
    dispose();
    QFile::remove(m_target);
    m_reason = reason;
    platform::Event failed(FAILED);
    dispatchEvent(failed);
}

void ArchiveDelta::dispose()
{
    // The reason, the figures and the held bytes stay, so the first two can still be read after
    // the end; the next start clears them.
    m_request.reset();
    m_splice.reset();
    m_step = Step::Idle;
}
