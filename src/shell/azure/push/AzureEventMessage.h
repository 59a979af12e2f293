/*
 * Hands a parsed notification to the listeners of PUSH_MESSAGE_IN.
 */
#pragma once

#include "azure/push/AzurePushMessage.h"
#include "platform/events/Event.h"

// Carries one incoming push notification.
class AzureEventMessage : public platform::Event {
public:
    static inline const QString PUSH_MESSAGE_IN = QStringLiteral("PUSH_MESSAGE_IN");

    explicit AzureEventMessage(AzurePushMessage message);

    // The reference is valid only while the event lives, so a listener copies what it keeps.
    const AzurePushMessage &message() const { return m_message; }

private:
    AzurePushMessage m_message;
};
