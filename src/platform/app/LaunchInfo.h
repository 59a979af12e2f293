#pragma once

#include "platform/webview/WebView.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// What the program was launched with: its named launch parameters, its own
// address, and the web page that hosts it when it is embedded in one (never
// on the desktop, where the program is a window of its own).
class LaunchInfo {
public:
    QMap<QString, QString> parameters;
    QString url;
    QPointer<WebView> hostPage;

    // "NAME=VALUE" texts as parameters (the value may hold further "=", a
    // later name replaces an earlier one); nullopt when a text has no "=" or
    // an empty name.
    static std::optional<QMap<QString, QString>> parseParameters(const QStringList &options);
};

} // namespace platform
