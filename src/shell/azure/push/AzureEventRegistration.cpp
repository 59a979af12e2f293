/*
 * Builds the event under its fixed type, moving the token in.
 */
#include "azure/push/AzureEventRegistration.h"

AzureEventRegistration::AzureEventRegistration(QString devicePushToken)
    : platform::Event(PUSH_REGISTRATION_DONE), m_devicePushToken(std::move(devicePushToken))
{
}
