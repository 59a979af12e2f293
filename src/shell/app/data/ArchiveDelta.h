#pragma once

#include "platform/events/AsyncChild.h"
#include "platform/events/EventDispatcher.h"
#include "platform/net/ByteRanges.h"
#include "platform/zip/ZipDirectory.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class RangeRequest;

namespace platform {
class FileSplice;
}

// Rebuilds the content archive at an address from the installed content's
// archive and HTTP ranges of the new one, with nothing of the server beyond
// ranges: the new archive's end and central directory come first; every
// new entry whose name, CRC-32, method and both sizes match an installed
// entry (and whose record is as long) is copied from the installed archive;
// the other entries' records are fetched, ranges closer than MERGE_GAP
// merged, several ranges a request while the server answers them so, one a
// request once it does not. The installed archive is only a source of
// bytes: the caller checks the file as a downloaded archive. Fires COMPLETE
// with the file written, or FAILED with reason() (the file then is gone)
// when the server, the archives or the figures allow no delta.
class ArchiveDelta : public platform::EventDispatcher {
    Q_OBJECT
public:
    static inline const QString COMPLETE = QStringLiteral("complete");
    static inline const QString FAILED = QStringLiteral("failed");

    // The first request asks for this many of the archive's last bytes.
    static constexpr qint64 END_BYTES = 64 * 1024;
    // Ranges to fetch that lie closer than this are fetched as one.
    static constexpr qint64 MERGE_GAP = 64 * 1024;
    // Ranges asked for in one request.
    static constexpr int MAX_RANGES_PER_REQUEST = 200;
    // A delta is given up for a whole download when it would fetch more
    // than this share of the archive, or more than MAX_FETCH_BYTES (its
    // pieces are held in memory until the file is written), or when the
    // new archive's central directory is larger than MAX_FETCH_BYTES.
    static constexpr double MAX_FETCH_SHARE = 0.5;
    static constexpr qint64 MAX_FETCH_BYTES = qint64(32) << 20;

    // What the delta did, for the operator's log.
    struct Figures {
        int filesReused = 0;
        int filesFetched = 0;
        qint64 bytesReused = 0;
        qint64 bytesReceived = 0; // answer bodies, all requests
        int requests = 0;
        qint64 archiveSize = 0;
    };

    explicit ArchiveDelta(QObject *parent = nullptr);
    ~ArchiveDelta() override;

    // Builds `target` as the archive at `url` from `installed`.
    void start(const QString &url, const QString &installed, const QString &target);
    // Abandons the work without an event; a file half written goes.
    void dispose();

    const QString &reason() const { return m_reason; }
    const Figures &figures() const { return m_figures; }

private:
    using Range = platform::ByteRanges::Range;

    void request(const QList<Range> &ranges);
    void onAnswer(platform::Event &event);
    void onEnd();
    void onDirectory();
    // Decides what is copied and what fetched; false (failed) when no delta.
    bool plan(const platform::ZipDirectory &next);
    void write(const platform::ZipDirectory &next);
    void fetchNext();
    void onPieces();
    // The bytes of `range` among the parts received; null when missing.
    QByteArray received(const Range &range) const;
    // Whether every fetched record starts with the local header of its
    // entry's name; a server that mangles ranges is caught before writing.
    bool fetchedHeadersMatch(const platform::ZipDirectory &next) const;
    void onWritten(platform::Event &event);
    void fail(const QString &reason);

    enum class Step { Idle, End, Directory, Pieces, Writing };

    QString m_url;
    QString m_installed;
    QString m_target;
    Step m_step = Step::Idle;
    QString m_reason;
    Figures m_figures;
    std::optional<platform::ZipDirectory> m_old;
    std::optional<platform::ZipDirectory> m_new;
    platform::ZipDirectory::Location m_location;
    QByteArray m_etag;
    qint64 m_size = -1;
    // Bytes of the new archive held: its end, its directory, fetched parts.
    std::vector<platform::ByteRanges::Part> m_held;
    // In target order over the entries' records: copied from the installed
    // archive (file set) or taken from m_held.
    std::vector<Range> m_fetch;
    struct Copy {
        qint64 to = 0;
        qint64 from = 0;
        qint64 length = 0;
    };
    std::vector<Copy> m_copies;
    // Ranges still to fetch; several a request while the server answers so.
    QList<Range> m_pending;
    int m_asked = 0;
    bool m_singleRanges = false;
    platform::AsyncChild<RangeRequest> m_request{this};
    platform::AsyncChild<platform::FileSplice> m_splice{this};
};
