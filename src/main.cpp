#include "platform/Log.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::Log::line(QStringLiteral("brentola"));
    return 0;
}
