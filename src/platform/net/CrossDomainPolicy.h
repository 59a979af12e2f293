#pragma once

#include <QString>

namespace platform {

// The runtime's cross-domain security settings: policy files that grant
// access to other hosts, and domains whose content may script this
// program's. A phone's or browser plug-in's runtime enforces them; the
// desktop has no such sandbox, so its backend only logs what it was asked.
class CrossDomainPolicy {
public:
    virtual ~CrossDomainPolicy() = default;

    // The process-wide backend.
    static CrossDomainPolicy &that();

    virtual void loadPolicyFile(const QString &url) = 0;
    virtual void allowDomain(const QString &domain) = 0;
    virtual void allowInsecureDomain(const QString &domain) = 0;
};

} // namespace platform
