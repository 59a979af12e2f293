#include "BufferLoader.h"
#include "BufferLoaderEntry.h"

// The loading itself comes with the content loader it is built on.
BufferLoader::BufferLoader(int bufferSize, QObject *parent) : QObject(parent), m_bufferSize(std::max(1, bufferSize)) {}
BufferLoader::~BufferLoader() = default;
BufferLoaderEntry::~BufferLoaderEntry() = default;
