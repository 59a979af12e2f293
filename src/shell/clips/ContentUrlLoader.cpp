/*
 * Runs one transfer for a prepared request and converts the finished body to the chosen form.
 * Intermediate steps and transfer errors are relayed as they come; onCompleted() puts the
 * converted data on a board under "data" and announces COMPLETE. A body that cannot be read as
 * variables ends in a failure event instead.
 */
#include "clips/ContentUrlLoader.h"

#include "clips/LoaderSteps.h"
#include "events/ContentUrlLoaderEvent.h"

#include "platform/Log.h"
#include "platform/net/UrlTransfer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Plus signs become spaces before the percent codes are decoded, so an encoded plus survives:
// "a%2Bb+c" gives "a+b c".
QString formDecoded(QByteArray bytes)
{
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// The name-value pairs of a form-encoded body; false when a pair has no "=".
bool readVariables(const QByteArray &body, QJsonObject *variables)
{
    for (const QByteArray &pair : body.split('&')) {
        // Doubled or trailing "&" are tolerated, and an empty body gives an empty object.
        if (pair.isEmpty())
            continue;
        // Only the first "=" separates: "k=a=b" gives the name "k" and the value "a=b".
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            return false;
        const QString name = formDecoded(pair.left(eq));
        const QString value = formDecoded(pair.mid(eq + 1));
        const QJsonValue known = variables->value(name);
        if (known.isUndefined()) {
            variables->insert(name, value);
        } else {
            // The second value turns the text into an array and later ones extend it:
            // "a=1&a=2&a=3" ends as ["1","2","3"].
            QJsonArray values = known.isArray() ? known.toArray() : QJsonArray{known};
            values.append(value);
            variables->insert(name, values);
        }
    }
    return true;
}

} // namespace

ContentUrlLoader::ContentUrlLoader(platform::UrlRequest request, bool lStartNow, const QString &type, QObject *parent)
    : platform::EventDispatcher(parent), m_request(std::move(request)),
      m_type(type == BINARY || type == VARIABLES ? type : TEXT), m_transfer(new platform::UrlTransfer(this))
{
    LoaderSteps::relay<ContentUrlLoaderEvent>(m_transfer, this, m_request.url);
    connect(m_transfer, &platform::UrlTransfer::completed, this, &ContentUrlLoader::onCompleted);
    if (lStartNow) {
        platform::Log::line(
            QStringLiteral("ContentUrlLoader: Attenzione ad eventuali listener che potrebbero non funzionare"));
        start();
    }
}

ContentUrlLoader::~ContentUrlLoader() = default;

void ContentUrlLoader::start()
{
    if (m_started)
        return;
    m_started = true;
    m_transfer->start(m_request);
}

void ContentUrlLoader::dispose()
{
    m_transfer->stop();
}

void ContentUrlLoader::onCompleted(const QByteArray &body)
{
    QVariant data;
    if (m_type == BINARY) {
        // An empty body is delivered as empty but not null bytes; the text form below does the
        // same.
        data = body.isNull() ? QByteArray("") : body;
    } else if (m_type == VARIABLES) {
        QJsonObject variables;
        if (!readVariables(body, &variables)) {
            LoaderSteps::fail<ContentUrlLoaderEvent>(this, m_request.url,
                                                     QStringLiteral("The answer is not form-encoded"));
            return;
        }
        data = variables;
    } else {
        const QString text = QString::fromUtf8(body);
        data = text.isNull() ? QStringLiteral("") : text;
    }
    auto board = std::make_shared<BlackBoard>();
    board->set(QStringLiteral("data"), data);
    LoaderSteps::announce<ContentUrlLoaderEvent>(this, ContentUrlLoaderEvent::COMPLETE, board);
}
