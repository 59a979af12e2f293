#pragma once

#include "platform/events/Event.h"

#include <QPointer>

class DataLoader;
class JSONLoader;
class XMLLoader;

// The end of a DataLoader's load, fired on the loader; the readers give
// the loader that fired it as that kind, or null.
class DataLoaderEvent : public platform::Event {
public:
    static inline const QString LOAD_COMPLETED = QStringLiteral("loadCompleted");

    DataLoaderEvent(const QString &type, DataLoader *loader);

    DataLoader *getDataLoader() const;
    XMLLoader *getXmlLoader() const;
    JSONLoader *getJSONLoader() const;

private:
    QPointer<DataLoader> m_loader;
};
