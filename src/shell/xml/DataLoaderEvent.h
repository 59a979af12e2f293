#pragma once

#include "platform/events/Event.h"

#include <QObject>
#include <QPointer>

class DataLoader;
class JSONLoader;
class XMLLoader;

// The end of a DataLoader's load, fired on the loader. The event keeps the
// loader only as an object; each reader gives it as its kind.
class DataLoaderEvent : public platform::Event {
public:
    static inline const QString LOAD_COMPLETED = QStringLiteral("loadCompleted");

    DataLoaderEvent(const QString &type, QObject *loader);

    // The loader that fired the event as `Loader` (DataLoader, or one of its
    // kinds such as XMLLoader or JSONLoader); null when it is of another kind
    // or gone.
    template <class Loader = DataLoader>
    Loader *getDataLoader() const
    {
        return qobject_cast<Loader *>(m_loader.data());
    }
    // The loader as an XMLLoader or a JSONLoader; templates only so that
    // this header need not include the loaders, which include it.
    template <class Loader = XMLLoader>
    Loader *getXmlLoader() const
    {
        return getDataLoader<Loader>();
    }
    template <class Loader = JSONLoader>
    Loader *getJSONLoader() const
    {
        return getDataLoader<Loader>();
    }

private:
    QPointer<QObject> m_loader;
};
