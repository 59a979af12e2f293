/*
 * Defines the bridge's destructor and its constructor, which hands the parent to EventDispatcher.
 */
#include "wv/IWvBridge.h"

IWvBridge::IWvBridge(QObject *parent) : EventDispatcher(parent) {}

IWvBridge::~IWvBridge() = default;
