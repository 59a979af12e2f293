/*
 * Holds static helpers for the rest of the application: typed console commands, stacking of
 * display objects, simple shapes, XML turned into maps, random numbers, and starters for loads and
 * actions. init() stores the stage that context() returns and, when a console opens, listens to
 * its keys. Typed key words switch the XML debug flag, which sendAndLoad() reads for each later
 * exchange. addWeakClick(), sendAndLoad() and addAction() tie a callback to its owner or, without
 * one, to the object that fires it.
 */
#include "C64.h"

#include "Common.h"
#include "Int21h.h"
#include "Vic20.h"
#include "clips/ContentLoader.h"
#include "events/ActionEvent.h"
#include "events/ContentLoaderEvent.h"
#include "events/XmlManagerEvent.h"
#include "mobile/MobileDevice.h"
#include "queue/ActionLine.h"
#include "queue/SingleAction.h"
#include "xml/XmlManager.h"

#include "platform/device/MemoryUse.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/webview/WebViewFactory.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

using platform::DisplayContainer;
using platform::DisplayObject;

namespace {
quint32 randomColour()
{
    // bounded() excludes its limit, so the result runs from 0 to 65549 (0x01000D): shades of green
    // and blue with almost no red.
    return QRandomGenerator::global()->bounded(65550u);
}

// The wide signed type leaves -1 free to mean a random colour, apart from every 32-bit value; 0 is
// black, not random.
quint32 colourOrRandom(qint64 colour)
{
    return colour == -1 ? randomColour() : quint32(colour);
}
} // namespace

// ---- console

void C64::init(platform::Stage *stage)
{
    s_context = stage;
    if (DisplayContainer *container = ConsoleWindows::open(stage)) {
        // Typing starts afresh on a new surface.
        s_cheat = QStringLiteral("");
        // The console's container owns the listener, so the key watching ends with the console.
        stage->addEventListener(platform::KeyboardEvent::KEY_UP, container, [](platform::Event &e) {
            onKeyUp(static_cast<platform::KeyboardEvent &>(e));
        });
    }
    ButtonMaker::setMobile(MobileDevice::is_MobileDeviceApp());
}

platform::Stage *C64::context()
{
    return s_context;
}

void C64::onKeyUp(platform::KeyboardEvent &e)
{
    // Keys that give no character, such as Shift, report 0 and would put a null character between
    // the letters of a word.
    if (e.charCode() == 0)
        return;
    // Characters pile up until a key word appears anywhere in the text. Each match then empties
    // it, or the next key would find the same word again.
    s_cheat += QChar(char16_t(e.charCode()));
    if (s_cheat.contains(KEY_XML_ON)) {
        s_globalXmlDebug = true;
        s_cheat = QStringLiteral("");
        trace(QStringLiteral("Xml debug: attivo"));
    }
    if (s_cheat.contains(KEY_XML_OFF)) {
        s_globalXmlDebug = false;
        s_cheat = QStringLiteral("");
        trace(QStringLiteral("Xml debug: disattivato"));
    }
    if (s_cheat.contains(KEY_MEM)) {
        mem();
        s_cheat = QStringLiteral("");
    }
    if (s_cheat.contains(KEY_FPS)) {
        fps();
        s_cheat = QStringLiteral("");
    }
    if (s_cheat.contains(KEY_PURGE)) {
        trace(QStringLiteral("Memory sweep!"));
        sweep();
        s_cheat = QStringLiteral("");
    }
}

void C64::traceLine(const QVariantList &values)
{
    TraceLog::line(values);
}

void C64::traceError(const QString &text)
{
    TraceLog::error(text);
}

void C64::traceWarning(const QString &text)
{
    TraceLog::warning(text);
}

void C64::sweep()
{
    platform::MemoryUse::releaseFreed();
    platform::WebViewFactory::dropCaches();
}

// ---- stacking and containment

void C64::bringToTop(DisplayObject *xDo, DisplayContainer *xContainerDo)
{
    DisplayContainer *c = xContainerDo ? xContainerDo : (xDo ? xDo->displayParent() : nullptr);
    // A container that is not the object's direct parent is left alone, so nothing moves between
    // containers. addChild() puts an existing child on top; with 4 children, index 3 is already
    // there and the call is saved.
    if (c && xDo && xDo->displayParent() == c && c->childIndex(xDo) != c->numChildren() - 1)
        c->addChild(xDo);
}

void C64::bringToBottom(DisplayObject *xDo, DisplayContainer *xContainerDo)
{
    DisplayContainer *c = xContainerDo ? xContainerDo : (xDo ? xDo->displayParent() : nullptr);
    if (c && xDo && xDo->displayParent() == c)
        c->addChildAt(xDo, 0);
}

bool C64::safeContains(const DisplayObject *disp, const DisplayContainer *dc)
{
    // The object itself is ruled out, so asking whether something contains itself gives false
    // whatever contains() says.
    return disp && dc && disp != dc && dc->contains(disp);
}

bool C64::safeRemove(DisplayObject *disp, DisplayContainer *dc)
{
    // A direct child is required: for a deeper descendant nothing is removed and the result is
    // false. The removed object is not deleted here.
    if (!disp || !dc || disp->displayParent() != dc)
        return false;
    dc->removeChild(disp);
    return true;
}

// ---- buttons

quint64 C64::addWeakClick(DisplayObject *mc, QObject *owner, platform::EventDispatcher::Handler funct)
{
    // Without an owner the clip holds the listener, which goes with it.
    return mc ? mc->addEventListener(platform::MouseEvent::CLICK, owner ? owner : mc, std::move(funct)) : 0;
}

// ---- drawing

void C64::fastRect(DisplayContainer *sp, qreal width, qreal height, qreal alfa, bool border)
{
    if (!sp)
        return;
    platform::Graphics &g = sp->graphics();
    // Cleared first, so that the rectangle replaces earlier drawing on `sp` instead of adding to
    // it.
    g.clear();
    if (border)
        g.lineStyle(1, randomColour());
    g.beginFill(randomColour(), alfa);
    g.drawRect(0, 0, width, height);
    g.endFill();
}

void C64::rect(DisplayContainer *sp, qreal width, qreal height, qint64 color, qint64 bordercolor, qreal alfa,
               qreal borderalfa)
{
    if (!sp)
        return;
    platform::Graphics &g = sp->graphics();
    g.clear();
    // Unlike in fastRect(), the outline is set in every case; a `borderalfa` of 0 makes it
    // invisible.
    g.lineStyle(1, colourOrRandom(bordercolor), borderalfa);
    g.beginFill(colourOrRandom(color), alfa);
    g.drawRect(0, 0, width, height);
    g.endFill();
}

void C64::roundRect(DisplayContainer *sp, qreal width, qreal height, qint64 color, qreal round, qint64 bordercolor,
                    qreal alfa, qreal borderalfa)
{
    if (!sp)
        return;
    platform::Graphics &g = sp->graphics();
    g.clear();
    g.lineStyle(1, colourOrRandom(bordercolor), borderalfa);
    g.beginFill(colourOrRandom(color), alfa);
    g.drawRoundRect(0, 0, width, height, round);
    g.endFill();
}

void C64::tint(DisplayObject *sp, quint32 rgb)
{
    // The colour is split into its channels, so 0xFF8000 gives the offsets 255, 128 and 0; the top
    // byte is ignored.
    if (sp)
        sp->setColourOffset(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// ---- XML

QVariantMap C64::xmlValues(const QDomElement &xXml)
{
    QVariantMap out;
    for (QDomElement child = xXml.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // Elements with child elements of their own are left out. Among the rest, the last one
        // with a given tag stays in the map.
        if (!child.firstChildElement().isNull())
            continue;
        const QString text = child.text();
        QVariant value = text;
        if (Vic20::isNumeric(text)) {
            // Without a full stop an integer, exponent or not ("1e3" is
            // 1000, "1e-3" is 0); one too large for 64 bits stays a real.
            bool exact = false;
            // The direct parse is preferred because a double holds every whole number only up to
            // 2^53: 9007199254740993 would come back as 9007199254740992.
            const qint64 n = text.toLongLong(&exact);
            const double number = text.toDouble();
            const double whole = std::trunc(number);
            if (text.contains(QLatin1Char('.')))
                value = number;
            else if (exact)
                value = n;
            else
                value = std::fabs(whole) < 9223372036854775808.0 ? QVariant(qint64(whole)) : QVariant(number);
        }
        out.insert(child.tagName(), value);
    }
    return out;
}

QVariantMap C64::xmlValues(const QDomNodeList &xXml)
{
    for (int i = 0; i < xXml.size(); ++i) {
        if (xXml.at(i).isElement())
            return xmlValues(xXml.at(i).toElement());
    }
    return {};
}

namespace {
// A text with "|" is the list of its pieces.
QVariant dataValue(const QString &text)
{
    if (!text.contains(QLatin1Char('|')))
        return text;
    QVariantList pieces;
    // Empty pieces are kept: "a|b|" gives "a", "b" and an empty text. A text without a bar stays a
    // plain string, so readers must expect both types.
    for (const QString &piece : text.split(QLatin1Char('|')))
        pieces.append(piece);
    return pieces;
}

// An entry's key or value: its attribute, else its child element's text.
QString entryPart(const QDomElement &entry, const QString &name)
{
    // An attribute that is present but empty still wins over the child element.
    return entry.hasAttribute(name) ? entry.attribute(name) : entry.firstChildElement(name).text();
}

QVariantMap dataRowFields(const QDomElement &dataRow)
{
    QVariantMap fields;
    // Without a "fields" element this is a null element; the loop then ends at once and the map
    // stays empty.
    const QDomElement list = dataRow.firstChildElement(QStringLiteral("fields"));
    for (QDomElement e = list.firstChildElement(QStringLiteral("entry")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("entry")))
        fields.insert(entryPart(e, QStringLiteral("key")), dataValue(entryPart(e, QStringLiteral("value"))));
    return fields;
}

bool boundToXml(const QDomElement &e)
{
    return e.attribute(QStringLiteral("binding")) == QLatin1String("xml");
}
} // namespace

QVariantMap C64::parseDataXml(const QDomDocument &xml)
{
    QVariantMap out;
    const QDomElement root = xml.documentElement();
    const QDomElement content = root.firstChildElement(QStringLiteral("content"));
    // Rows and row sets share one map by name, so a later element replaces an earlier one with the
    // same name; elements with other tags are ignored.
    for (QDomElement e = content.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!boundToXml(e))
            continue;
        if (e.tagName() == QLatin1String("dataRow")) {
            out.insert(e.attribute(QStringLiteral("name")), dataRowFields(e));
        } else if (e.tagName() == QLatin1String("rowSet")) {
            QVariantList rows;
            const QDomElement list = e.firstChildElement(QStringLiteral("rows"));
            for (QDomElement row = list.firstChildElement(QStringLiteral("dataRow")); !row.isNull();
                 row = row.nextSiblingElement(QStringLiteral("dataRow")))
                rows.append(dataRowFields(row));
            out.insert(e.attribute(QStringLiteral("name")), rows);
        }
    }
    QVariantMap head;
    const QDomElement headElement = root.firstChildElement(QStringLiteral("head"));
    // localName() is empty when the document was parsed without namespace processing; the tag name
    // then serves, with any prefix still on it.
    for (QDomElement e = headElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        head.insert(e.localName().isEmpty() ? e.tagName() : e.localName(), dataValue(e.text()));
    // Inserted last, so it replaces content that is itself named "head". The entry is there, as an
    // empty map, even when the document has no head.
    out.insert(QStringLiteral("head"), head);
    return out;
}

void C64::debugDataXml(const QVariantMap &o)
{
    for (auto it = o.cbegin(); it != o.cend(); ++it)
        trace(it.key() + QStringLiteral(":\n") + cstring(it.value()));
}

// ---- text and misc

QString C64::trim(const QString &s)
{
    return Vic20::trim(s);
}

bool C64::isValidEmail(const QString &email)
{
    return Vic20::isValidEmail(email);
}

QJsonArray &C64::shuffle(QJsonArray &a)
{
    return Int21h::shuffle(a);
}

double C64::rnd(double max, double min)
{
    // The generator gives a value from 0 up to but not including 1, so for whole limits both ends
    // can come up: rnd(6, 1) turns 0.99 into floor(5.94) + 1 = 6, and 0 into 1. The upper limit is
    // the first argument.
    return std::floor(QRandomGenerator::global()->generateDouble() * (max - min + 1)) + min;
}

QString C64::lorem()
{
    return QStringLiteral(
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
        "dolore magna aliqua.\n"
        "Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo "
        "consequat.\n"
        "Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore eu fugiat nulla pariatur.\n"
        "Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt mollit anim id est "
        "laborum.");
}

void C64::getUrl(const QString &path, const QString &target)
{
    Int21h::navigateUrl(path, target);
}

void C64::builtNumber(const QString &name)
{
    auto store = platform::KeyValueStore::open(QStringLiteral("builtNumber"));
    const QString key = name.toUpper();
    qint64 counter = store ? store->value(key).toLongLong() : 0;
    // The number goes up under a debugger off mobile devices; elsewhere the stored one is just
    // shown. Without a store it counts from 0 and is not saved.
    if (Common::isDebugger() && !MobileDevice::is_MobileDeviceApp()) {
        ++counter;
        if (store)
            store->setValue(key, QString::number(counter));
    }
    trace1(QStringLiteral("BUILT NUMBER FOR '") + key + QStringLiteral("': ") + QString::number(counter));
}

// ---- actions and loading

ContentLoader *C64::loadContent(const QString &sResource, const platform::EventDispatcher::Listener &callBackInit,
                                const QString &sNomeMc)
{
    auto *loader = new ContentLoader(sResource, false);
    if (!sNomeMc.isNull())
        loader->setName(sNomeMc);
    // start() is not called here, so the caller gets the loader with its INIT callback in place
    // and can add more listeners before starting it.
    loader->addEventListener(ContentLoaderEvent::INIT, callBackInit);
    return loader;
}

XmlManager *C64::sendAndLoad(const QString &sPath, const QString &xmlDataToSend, QObject *owner,
                             platform::EventDispatcher::Handler callBack, BlackBoardPtr blackboard, Loading *loading,
                             bool lDebug)
{
    auto *manager = new XmlManager(sPath, xmlDataToSend, false, loading, std::move(blackboard), owner);
    // Without an owner the exchange holds its callback itself, and goes
    // once it has announced its one end (after every listener has heard it).
    QObject *listens = owner ? owner : manager;
    for (const QString &end : {XmlManagerEvent::READY, XmlManagerEvent::ERROR}) {
        manager->addEventListener(end, listens, callBack);
        if (!owner)
            manager->addEventListener(end, manager, [manager](platform::Event &) { manager->deleteLater(); },
                                      std::numeric_limits<int>::min());
    }
    manager->setDebug(lDebug || s_globalXmlDebug);
    // Started last, so that an end announced during start() finds its listeners and the debug
    // setting. Without an owner, the returned pointer must not be kept past that end.
    manager->start();
    return manager;
}

std::shared_ptr<SingleAction> C64::addAction(ActionLine *actionline, QObject *owner,
                                             platform::EventDispatcher::Handler funct, const QString &action,
                                             int priority, const QVariantList &parameters)
{
    auto single = SingleAction::make(action, parameters);
    single->setPriority(priority);
    // Without an owner the action holds its listener itself.
    single->addEventListener(SingleAction::ACTION_BEGIN, owner ? owner : single.get(), std::move(funct));
    // Without a line the action is queued nowhere, and the returned pointer is what the caller has
    // to keep.
    if (actionline)
        actionline->addAction(single);
    return single;
}

std::shared_ptr<SingleAction> C64::addActionWait(ActionLine *actionline, double nTime)
{
    return addAction(actionline, nullptr, {}, SingleAction::ACTION_WAIT, SingleAction::PRIORITY_NORMAL, {nTime});
}

void C64::stopAction(const platform::Event &event)
{
    // The pointer form of dynamic_cast gives null for another type of event, which is then traced
    // as an error instead of throwing.
    const auto *actionEvent = dynamic_cast<const ActionEvent *>(&event);
    if (!actionEvent || !actionEvent->getAction())
        return traceError(STOP_ACTION_WRONG_ARGUMENT);
    actionEvent->getAction()->stopAction();
}

void C64::stopAction(QObject *actionline)
{
    // qobject_cast gives null for a null pointer as well as for another class, so both take the
    // error path.
    auto *line = qobject_cast<ActionLine *>(actionline);
    if (!line)
        return traceError(STOP_ACTION_WRONG_ARGUMENT);
    line->stopAction();
}
