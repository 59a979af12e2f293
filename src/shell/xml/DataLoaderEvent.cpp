#include "xml/DataLoaderEvent.h"

#include "xml/JSONLoader.h"
#include "xml/XMLLoader.h"

DataLoaderEvent::DataLoaderEvent(const QString &type, DataLoader *loader) : platform::Event(type), m_loader(loader) {}

DataLoader *DataLoaderEvent::getDataLoader() const
{
    return m_loader;
}

XMLLoader *DataLoaderEvent::getXmlLoader() const
{
    return qobject_cast<XMLLoader *>(m_loader.data());
}

JSONLoader *DataLoaderEvent::getJSONLoader() const
{
    return qobject_cast<JSONLoader *>(m_loader.data());
}
