#pragma once

// An event that tells whether the work it reports completed.
class IEventResponse {
public:
    virtual ~IEventResponse() = default;
    virtual bool Success() const = 0;
};
