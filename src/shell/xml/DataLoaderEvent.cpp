#include "xml/DataLoaderEvent.h"

#include "xml/JSONLoader.h"
#include "xml/XMLLoader.h"

DataLoaderEvent::DataLoaderEvent(const QString &type, QObject *loader) : platform::Event(type), m_loader(loader) {}

XMLLoader *DataLoaderEvent::getXmlLoader() const
{
    return getDataLoader<XMLLoader>();
}

JSONLoader *DataLoaderEvent::getJSONLoader() const
{
    return getDataLoader<JSONLoader>();
}
