#pragma once

#include "platform/app/Platform.h"

#include <QList>
#include <QString>

namespace platform {

// The check before a run (brentola --check): reads the settings and the
// package as a run would and tells, one line each, what the run would use
// and what is wrong with it: the package, its descriptor, the storage and
// cache folders (and a running shell that holds the storage folder), the
// package's database against the schema, and every setting with the file it
// comes from. It starts nothing, creates no folder
// and reads no stored data.
class StartCheck {
public:
    struct Line {
        QString text;
        bool problem = false;
    };

    // What the store needs of the package: its database (a path in the
    // application folder) and the statements that build the store's
    // tables, which that database must hold.
    struct Store {
        QString shippedDatabase;
        QString schema;
    };

    StartCheck(Platform::Options options, Store store);

    QList<Line> run() const;

private:
    void checkDatabase(const QString &applicationDirectory, QList<Line> &lines) const;

    Platform::Options m_options;
    Store m_store;
};

} // namespace platform
