/*
 * Builds the event under its fixed type, moving the message in.
 */
#include "azure/push/AzureEventMessage.h"

AzureEventMessage::AzureEventMessage(AzurePushMessage message)
    : platform::Event(PUSH_MESSAGE_IN), m_message(std::move(message))
{
}
