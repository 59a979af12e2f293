/*
 * Passes the type to the base event and keeps the loader weakly.
 */
#include "xml/DataLoaderEvent.h"

DataLoaderEvent::DataLoaderEvent(const QString &type, QObject *loader) : platform::Event(type), m_loader(loader) {}
