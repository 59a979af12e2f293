#include "wv/webserver/WebServerListener.h"

WebServerListener::WebServerListener(QObject *parent) : QTcpServer(parent)
{
    // A page opens many connections at once; a short queue would have the
    // kernel drop the surplus and the clients retry a second later.
    setListenBacklogSize(kListenBacklog);
}

void WebServerListener::incomingConnection(qintptr descriptor)
{
    emit accepted(descriptor);
}
