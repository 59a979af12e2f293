#include "wv/webserver/WebServerListener.h"

WebServerListener::WebServerListener(QObject *parent) : QTcpServer(parent) {}

void WebServerListener::incomingConnection(qintptr descriptor)
{
    emit accepted(descriptor);
}
