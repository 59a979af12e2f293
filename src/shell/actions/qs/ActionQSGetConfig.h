#pragma once

#include "Int21h.h"
#include "actions/ActionAbstractQS.h"

// Fetches the configuration document: a GET of the base address followed by
// "xml/config.aspx" (or the given address), no action name, three attempts.
// The document is the response data.
class ActionQSGetConfig : public ActionAbstractQS {
    Q_OBJECT
public:
    static inline const QString TYPE = Int21h::getClassName(staticMetaObject);

    // `dummy` is ignored (the queue passes its session there).
    explicit ActionQSGetConfig(const QuarnSession *dummy = nullptr, const QString &WebUrl = QString(),
                               QObject *parent = nullptr);
};
