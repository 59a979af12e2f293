#pragma once

#include "platform/events/EventDispatcher.h"

#include <QString>

#include <memory>

namespace platform {

// Watches a folder and everything below it. A burst of changes (files
// written, added, removed or renamed, folders made) sends one "change" event
// once the tree has been quiet for the settle time; folders made during the
// burst are watched from then on.
class FolderWatcher : public EventDispatcher {
    Q_OBJECT
public:
    static inline const QString CHANGE = QStringLiteral("change");
    static constexpr int DEFAULT_SETTLE_MS = 300;

    explicit FolderWatcher(const QString &folder, int settleMs = DEFAULT_SETTLE_MS, QObject *parent = nullptr);
    ~FolderWatcher() override;

    const QString &folder() const { return m_folder; }
    // Stops watching; no event follows.
    void dispose();

private:
    struct Private;
    void watchTree();
    void onChanged();

    QString m_folder;
    std::unique_ptr<Private> d;
};

} // namespace platform
