#pragma once

#include "platform/events/EventDispatcher.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// Watches a folder and everything below it. A burst of changes (files
// written, added, removed or renamed, folders made) sends one "change" event
// (FolderChangeEvent, with the files concerned) once the tree has been
// quiet for the settle time; folders made during the burst are watched from
// then on. Paths the skip function accepts (relative to the folder, "/"
// between parts) are neither watched nor reported, nor is anything below a
// skipped folder; a burst of skipped paths only sends nothing.
class FolderWatcher : public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString CHANGE = QStringLiteral("change");
    static constexpr int DEFAULT_SETTLE_MS = 300;

    using Skip = std::function<bool(const QString &relativePath)>;

    explicit FolderWatcher(const QString &folder, int settleMs = DEFAULT_SETTLE_MS, QObject *parent = nullptr,
                           Skip skip = {});
    ~FolderWatcher() override;

    const QString &folder() const { return m_folder; }
    // Stops watching; no event follows.
    void dispose();

private:
    struct Private;
    // Watches what is new in the tree and gives the files whose size or
    // time changed, appeared or went since the last look.
    QStringList watchTree();
    void onChanged();
    void onFileChanged(const QString &path);

    QString m_folder;
    std::unique_ptr<Private> d;
};

} // namespace platform
