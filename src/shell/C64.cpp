#include "C64.h"

#include "Common.h"
#include "Int21h.h"
#include "JSON2.h"
#include "Vic20.h"
#include "clips/BasicWindowsManager.h"
#include "clips/ContentLoader.h"
#include "clips/ClipScrollerHorizontal.h"
#include "clips/ClipScrollerVertical.h"
#include "clips/Scrollbar.h"
#include "clips/TextScrollerHorizontal.h"
#include "clips/TextScrollerVertical.h"
#include "clips/WindowFps.h"
#include "clips/WindowMem.h"
#include "clips/WindowTrace.h"
#include "events/ActionEvent.h"
#include "events/ContentLoaderEvent.h"
#include "events/XmlManagerEvent.h"
#include "mobile/MobileDevice.h"
#include "queue/ActionLine.h"
#include "queue/SingleAction.h"
#include "xml/XmlManager.h"

#include "platform/Log.h"
#include "platform/device/MemoryUse.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/webview/WebViewFactory.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>

using platform::DisplayContainer;
using platform::DisplayObject;

namespace {
// The error lines of the scroller builders.
const QString NO_TEXT = QStringLiteral("Il clip passato alla funzione makeScrollable non contiene \"txtToScroll\".");
const QString NO_CONTENT = QStringLiteral("Il clip passato alla funzione makeScrollable non contiene \"mcToScroll\".");
const QString NO_MASK = QStringLiteral("Il clip passato alla funzione makeScrollableClip non contiene \"mcMask\".");
const QString NO_BAR = QStringLiteral(
    "Il clip passato alla funzione makeScrollableClip non contiene ne' \"mcScrollbarV\" ne' \"mcScrollbarH\".");

const QString BAR_V = QStringLiteral("mcScrollbarV");
const QString BAR_H = QStringLiteral("mcScrollbarH");

// The name of the helper object that holds a button's look listeners.
const QString BUTTON_LOOK = QStringLiteral("C64.makeButton");

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString numberText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return JSON2::numberText(v.toDouble());
    return v.toString();
}

// JSON values become the plain values they hold.
QVariant plain(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QJsonValue>())
        return v.value<QJsonValue>().toVariant();
    if (v.metaType() == QMetaType::fromType<QJsonObject>())
        return v.value<QJsonObject>().toVariantMap();
    if (v.metaType() == QMetaType::fromType<QJsonArray>())
        return v.value<QJsonArray>().toVariantList();
    if (v.typeId() == QMetaType::QStringList)
        return v.toList();
    return v;
}

bool isList(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantList;
}

bool isXml(const QVariant &v)
{
    const QMetaType t = v.metaType();
    return t == QMetaType::fromType<QDomNode>() || t == QMetaType::fromType<QDomElement>() ||
           t == QMetaType::fromType<QDomDocument>();
}

QString xmlText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QDomDocument>())
        return v.value<QDomDocument>().toString();
    QDomNode node = v.metaType() == QMetaType::fromType<QDomElement>() ? QDomNode(v.value<QDomElement>())
                                                                       : v.value<QDomNode>();
    QString out;
    QTextStream stream(&out);
    node.save(stream, 0);
    return out;
}

// A record: a pointer to a QObject (null for a null pointer).
bool isRecord(const QVariant &v)
{
    return v.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

// The readable properties of a record, besides the object's name, then its
// dynamic ones.
QList<std::pair<QString, QVariant>> recordEntries(const QObject *o)
{
    QList<std::pair<QString, QVariant>> out;
    const QMetaObject *meta = o->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isReadable() && qstrcmp(p.name(), "objectName") != 0)
            out.append({QString::fromLatin1(p.name()), p.read(o)});
    }
    for (const QByteArray &name : o->dynamicPropertyNames())
        out.append({QString::fromLatin1(name), o->property(name.constData())});
    return out;
}

quint32 randomColour()
{
    return QRandomGenerator::global()->bounded(65550u);
}

quint32 colourOrRandom(qint64 colour)
{
    return colour == -1 ? randomColour() : quint32(colour);
}
} // namespace

// ---- console

void C64::init(platform::Stage *stage)
{
    s_context = stage;
    if (stage && !s_container) {
        auto *container = new DisplayContainer;
        container->setName(QStringLiteral("C64"));
        stage->addChild(container);
        stage->setAboveNatives(container);
        s_container = container;
        s_wm = new BasicWindowsManager(container);
        // Typing starts afresh on a new surface.
        s_cheat = QStringLiteral("");
        stage->addEventListener(platform::KeyboardEvent::KEY_UP, container, [](platform::Event &e) {
            onKeyUp(static_cast<platform::KeyboardEvent &>(e));
        });
    }
    s_lMobile = MobileDevice::is_MobileDeviceApp();
}

DisplayContainer *C64::container()
{
    return s_container;
}

platform::Stage *C64::context()
{
    return s_context;
}

BasicWindowsManager *C64::wm()
{
    return s_wm;
}

bool C64::initialised()
{
    return s_container && s_wm;
}

void C64::onKeyUp(platform::KeyboardEvent &e)
{
    if (e.charCode() == 0)
        return;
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

void C64::trace(const QVariant &value)
{
    if (!initialised())
        return traceError(NOT_INITIALISED);
    bringToTop(s_container);
    const QString text = cstring(value);
    if (auto *w = qobject_cast<WindowTrace *>(s_wm->addWindow(BasicWindowsManager::WINDOW_TRACE)))
        w->setText(text);
    trace1(text);
}

void C64::traceLine(const QVariantList &values)
{
    QStringList texts;
    for (const QVariant &v : values)
        texts.append(textForm(v));
    platform::Log::line(texts.join(QLatin1Char(',')));
}

void C64::traceError(const QString &text)
{
    trace1(QStringLiteral("*ERRORE* ") + text);
}

void C64::traceWarning(const QString &text)
{
    trace1(QStringLiteral("*WARNING* ") + text);
}

WindowMem *C64::mem()
{
    if (!initialised()) {
        traceError(NOT_INITIALISED);
        return nullptr;
    }
    bringToTop(s_container);
    return qobject_cast<WindowMem *>(s_wm->addWindow(BasicWindowsManager::WINDOW_MEM));
}

WindowFps *C64::fps()
{
    if (!initialised()) {
        traceError(NOT_INITIALISED);
        return nullptr;
    }
    bringToTop(s_container);
    return qobject_cast<WindowFps *>(s_wm->addWindow(BasicWindowsManager::WINDOW_FPS));
}

void C64::closeAllTrace()
{
    if (s_wm)
        s_wm->closeAllWindows(true);
}

void C64::closeMem()
{
    if (s_wm)
        s_wm->closeAllWindows(false);
}

void C64::sweep()
{
    platform::MemoryUse::releaseFreed();
    platform::WebViewFactory::dropCaches();
}

QString C64::cstring(const QVariant &value)
{
    QList<const QObject *> within;
    return cstring(value, within);
}

QString C64::cstring(const QVariant &raw, QList<const QObject *> &within)
{
    const QVariant value = plain(raw);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.metaType() == QMetaType::fromType<Function>())
        return QStringLiteral("function");
    if (isNumber(value))
        return numberText(value);
    if (isList(value))
        return QStringLiteral("(Array)") + textForm(value);
    if (isXml(value))
        return xmlText(value);
    QString out = QStringLiteral("-->") + textForm(value) + QStringLiteral("<--\n");
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out += it.key() + QLatin1Char('=') + cstring(it.value(), within) + QLatin1Char('\n');
    } else if (isRecord(value)) {
        const QObject *o = value.value<QObject *>();
        if (o) {
            within.append(o);
            for (const auto &[key, v] : recordEntries(o)) {
                const QVariant inner = plain(v);
                const bool circular = isRecord(inner) && within.contains(inner.value<QObject *>());
                out += key + QLatin1Char('=') + (circular ? CIRCULAR : cstring(inner, within)) + QLatin1Char('\n');
            }
            within.removeLast();
        }
    }
    return out;
}

QString C64::textForm(const QVariant &raw)
{
    const QVariant value = plain(raw);
    if (value.isNull() && value.typeId() != QMetaType::QString)
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isNumber(value))
        return numberText(value);
    if (value.metaType() == QMetaType::fromType<Function>())
        return QStringLiteral("function");
    if (isList(value)) {
        QStringList parts;
        for (const QVariant &v : value.toList())
            parts.append(textForm(v));
        return parts.join(QLatin1Char(','));
    }
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash)
        return QStringLiteral("[object Object]");
    if (isXml(value))
        return xmlText(value);
    if (isRecord(value)) {
        const QObject *o = value.value<QObject *>();
        return o ? QStringLiteral("[object %1]").arg(QString::fromLatin1(o->metaObject()->className()))
                 : QStringLiteral("null");
    }
    return value.toString();
}

// ---- stacking and containment

void C64::bringToTop(DisplayObject *xDo, DisplayContainer *xContainerDo)
{
    DisplayContainer *c = xContainerDo ? xContainerDo : (xDo ? xDo->displayParent() : nullptr);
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
    return disp && dc && disp != dc && dc->contains(disp);
}

bool C64::safeRemove(DisplayObject *disp, DisplayContainer *dc)
{
    if (!disp || !dc || disp->displayParent() != dc)
        return false;
    dc->removeChild(disp);
    return true;
}

// ---- buttons

void C64::makeButton(DisplayObject *sp, bool lForceMobile)
{
    if (!sp)
        return;
    unmakeButton(sp);
    if (!s_lMobile)
        enableHandCursor(sp);
    if (auto *c = qobject_cast<DisplayContainer *>(sp))
        c->setMouseChildren(false);
    auto *clip = qobject_cast<platform::MovieClip *>(sp);
    if (!clip || clip->currentLabels().isEmpty())
        return;
    clip->gotoAndStop(1);
    if (!s_lMobile || lForceMobile)
        return;
    // The look listeners belong to a helper object, so unmakeButton removes
    // exactly them.
    auto *look = new QObject(clip);
    look->setObjectName(BUTTON_LOOK);
    const QPointer<platform::MovieClip> guard = clip;
    auto show = [guard](const QString &label) {
        return [guard, label](platform::Event &) {
            if (guard)
                guard->gotoAndStop(label);
        };
    };
    clip->addEventListener(platform::MouseEvent::MOUSE_DOWN, look, show(QStringLiteral("_down")));
    clip->addEventListener(platform::MouseEvent::MOUSE_UP, look, show(QStringLiteral("_up")));
    clip->addEventListener(platform::MouseEvent::ROLL_OUT, look, show(QStringLiteral("_up")));
}

void C64::unmakeButton(DisplayObject *sp)
{
    if (!sp)
        return;
    sp->setButtonMode(false);
    if (auto *c = qobject_cast<DisplayContainer *>(sp))
        c->setMouseChildren(true);
    delete sp->findChild<QObject *>(BUTTON_LOOK, Qt::FindDirectChildrenOnly);
}

void C64::enableHandCursor(DisplayObject *xDo)
{
    if (!xDo)
        return;
    xDo->setButtonMode(true);
    xDo->setUseHandCursor(true);
}

quint64 C64::addWeakClick(DisplayObject *mc, QObject *owner, platform::EventDispatcher::Handler funct)
{
    return mc ? mc->addEventListener(platform::MouseEvent::CLICK, owner, std::move(funct)) : 0;
}

// ---- drawing

void C64::fastRect(DisplayContainer *sp, qreal width, qreal height, qreal alfa, bool border)
{
    if (!sp)
        return;
    platform::Graphics &g = sp->graphics();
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
    if (sp)
        sp->setColourOffset(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// ---- XML

QVariantMap C64::xmlValues(const QDomElement &xXml)
{
    QVariantMap out;
    for (QDomElement child = xXml.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (!child.firstChildElement().isNull())
            continue;
        const QString text = child.text();
        QVariant value = text;
        if (Vic20::isNumeric(text)) {
            bool whole = false;
            const qint64 n = text.toLongLong(&whole);
            value = text.contains(QLatin1Char('.')) || !whole ? QVariant(text.toDouble()) : QVariant(n);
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
    for (const QString &piece : text.split(QLatin1Char('|')))
        pieces.append(piece);
    return pieces;
}

// An entry's key or value: its attribute, else its child element's text.
QString entryPart(const QDomElement &entry, const QString &name)
{
    return entry.hasAttribute(name) ? entry.attribute(name) : entry.firstChildElement(name).text();
}

QVariantMap dataRowFields(const QDomElement &dataRow)
{
    QVariantMap fields;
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
    for (QDomElement e = headElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        head.insert(e.localName().isEmpty() ? e.tagName() : e.localName(), dataValue(e.text()));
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
    if (Common::isDebugger() && !MobileDevice::is_MobileDeviceApp()) {
        ++counter;
        if (store)
            store->setValue(key, QString::number(counter));
    }
    trace1(QStringLiteral("BUILT NUMBER FOR '") + key + QStringLiteral("': ") + QString::number(counter));
}

// ---- scrolling

std::pair<Scroller *, Scroller *> C64::makeScrollable(DisplayContainer *xClip)
{
    if (xClip && qobject_cast<platform::TextField *>(xClip->childByName(QStringLiteral("txtToScroll"))))
        return makeScrollableText(xClip);
    if (xClip && xClip->childByName(QStringLiteral("mcToScroll")))
        return makeScrollableClip(xClip);
    traceError(QStringLiteral(
        "Il clip passato alla funzione makeScrollable non contiene \"txtToScroll\" o \"mcToScroll\"."));
    return {nullptr, nullptr};
}

namespace {
DisplayContainer *namedContainer(DisplayContainer *parent, const QString &name)
{
    return parent ? qobject_cast<DisplayContainer *>(parent->childByName(name)) : nullptr;
}
} // namespace

std::pair<TextScrollerVertical *, TextScrollerHorizontal *> C64::makeScrollableText(DisplayContainer *xClip)
{
    auto *txt = xClip ? qobject_cast<platform::TextField *>(xClip->childByName(QStringLiteral("txtToScroll"))) : nullptr;
    if (!txt) {
        traceError(NO_TEXT);
        return {nullptr, nullptr};
    }
    DisplayContainer *v = namedContainer(xClip, BAR_V);
    DisplayContainer *h = namedContainer(xClip, BAR_H);
    if (!v && !h) {
        traceError(NO_BAR);
        return {nullptr, nullptr};
    }
    return {v ? new TextScrollerVertical(txt, new Scrollbar(v)) : nullptr,
            h ? new TextScrollerHorizontal(txt, new Scrollbar(h)) : nullptr};
}

std::pair<ClipScrollerVertical *, ClipScrollerHorizontal *> C64::makeScrollableClip(DisplayContainer *xClip)
{
    DisplayObject *content = xClip ? xClip->childByName(QStringLiteral("mcToScroll")) : nullptr;
    if (!content) {
        traceError(NO_CONTENT);
        return {nullptr, nullptr};
    }
    DisplayObject *mask = xClip->childByName(QStringLiteral("mcMask"));
    if (!mask) {
        traceError(NO_MASK);
        return {nullptr, nullptr};
    }
    DisplayContainer *v = namedContainer(xClip, BAR_V);
    DisplayContainer *h = namedContainer(xClip, BAR_H);
    if (!v && !h) {
        traceError(NO_BAR);
        return {nullptr, nullptr};
    }
    return {v ? new ClipScrollerVertical(content, new Scrollbar(v), mask) : nullptr,
            h ? new ClipScrollerHorizontal(content, new Scrollbar(h), mask) : nullptr};
}

namespace {
// The content and mask of a clip builder: xClip's "mcToScroll" and
// "mcMask" when neither bar nor mask is given, else xClip and xMask.
std::pair<DisplayObject *, DisplayObject *> contentAndMask(DisplayContainer *xClip, bool barGiven,
                                                           DisplayObject *xMask)
{
    if (!barGiven && !xMask && xClip)
        return {xClip->childByName(QStringLiteral("mcToScroll")), xClip->childByName(QStringLiteral("mcMask"))};
    return {xClip, xMask};
}

platform::TextField *textOf(DisplayObject *xClip)
{
    if (auto *txt = qobject_cast<platform::TextField *>(xClip))
        return txt;
    auto *c = qobject_cast<DisplayContainer *>(xClip);
    return c ? qobject_cast<platform::TextField *>(c->childByName(QStringLiteral("txtToScroll"))) : nullptr;
}

// Whether a builder has its parts; writes the error line for the first
// missing one.
bool hasParts(DisplayObject *content, DisplayObject *mask, Scrollbar *bar)
{
    if (!content) {
        C64::traceError(NO_CONTENT);
        return false;
    }
    if (!mask) {
        C64::traceError(NO_MASK);
        return false;
    }
    if (!bar) {
        C64::traceError(NO_BAR);
        return false;
    }
    return true;
}
} // namespace

namespace {
// The bar of a builder: the one given, else a custom bar over `barClip`, or
// over xClip's child `barName` when no clip is given either.
Scrollbar *barFor(Scrollbar *given, DisplayContainer *barClip, DisplayObject *xClip, const QString &barName)
{
    if (given)
        return given;
    if (!barClip) {
        if (auto *c = qobject_cast<DisplayContainer *>(xClip))
            barClip = qobject_cast<DisplayContainer *>(c->childByName(barName));
    }
    return barClip ? new Scrollbar(barClip) : nullptr;
}

template <class S>
S *clipScroller(DisplayContainer *xClip, Scrollbar *given, DisplayContainer *barClip, DisplayObject *xMask,
                const QString &barName)
{
    const auto [content, mask] = contentAndMask(xClip, given || barClip, xMask);
    Scrollbar *bar = content && mask ? barFor(given, barClip, xClip, barName) : nullptr;
    return hasParts(content, mask, bar) ? new S(content, bar, mask) : nullptr;
}

bool hasTextParts(platform::TextField *txt, Scrollbar *bar)
{
    if (!txt) {
        C64::traceError(NO_TEXT);
        return false;
    }
    if (!bar) {
        C64::traceError(NO_BAR);
        return false;
    }
    return true;
}

template <class S>
S *textScroller(DisplayObject *xClip, Scrollbar *given, DisplayContainer *barClip, const QString &barName)
{
    platform::TextField *txt = textOf(xClip);
    Scrollbar *bar = txt ? barFor(given, barClip, xClip, barName) : nullptr;
    return hasTextParts(txt, bar) ? new S(txt, bar) : nullptr;
}
} // namespace

ClipScrollerVertical *C64::makeScrollableClipVertical(DisplayContainer *xClip, DisplayContainer *xScrollbar,
                                                      DisplayObject *xMask)
{
    return clipScroller<ClipScrollerVertical>(xClip, nullptr, xScrollbar, xMask, BAR_V);
}

ClipScrollerVertical *C64::makeScrollableClipVertical(DisplayContainer *xClip, Scrollbar *xScrollbar,
                                                      DisplayObject *xMask)
{
    return clipScroller<ClipScrollerVertical>(xClip, xScrollbar, nullptr, xMask, BAR_V);
}

ClipScrollerHorizontal *C64::makeScrollableClipHorizontal(DisplayContainer *xClip, DisplayContainer *xScrollbar,
                                                          DisplayObject *xMask)
{
    return clipScroller<ClipScrollerHorizontal>(xClip, nullptr, xScrollbar, xMask, BAR_H);
}

ClipScrollerHorizontal *C64::makeScrollableClipHorizontal(DisplayContainer *xClip, Scrollbar *xScrollbar,
                                                          DisplayObject *xMask)
{
    return clipScroller<ClipScrollerHorizontal>(xClip, xScrollbar, nullptr, xMask, BAR_H);
}

TextScrollerVertical *C64::makeScrollableTextVertical(DisplayObject *xClip, DisplayContainer *xScrollbar)
{
    return textScroller<TextScrollerVertical>(xClip, nullptr, xScrollbar, BAR_V);
}

TextScrollerVertical *C64::makeScrollableTextVertical(DisplayObject *xClip, Scrollbar *xScrollbar)
{
    return textScroller<TextScrollerVertical>(xClip, xScrollbar, nullptr, BAR_V);
}

TextScrollerHorizontal *C64::makeScrollableTextHorizontal(DisplayObject *xClip, DisplayContainer *xScrollbar,
                                                          DisplayObject *)
{
    return textScroller<TextScrollerHorizontal>(xClip, nullptr, xScrollbar, BAR_H);
}

TextScrollerHorizontal *C64::makeScrollableTextHorizontal(DisplayObject *xClip, Scrollbar *xScrollbar,
                                                          DisplayObject *)
{
    return textScroller<TextScrollerHorizontal>(xClip, xScrollbar, nullptr, BAR_H);
}

ContentLoader *C64::loadContent(const QString &sResource, const platform::EventDispatcher::Listener &callBackInit,
                                const QString &sNomeMc)
{
    auto *loader = new ContentLoader(sResource, false);
    if (!sNomeMc.isNull())
        loader->setName(sNomeMc);
    loader->addEventListener(ContentLoaderEvent::INIT, callBackInit);
    return loader;
}

XmlManager *C64::sendAndLoad(const QString &sPath, const QString &xmlDataToSend, QObject *owner,
                             platform::EventDispatcher::Handler callBack, BlackBoardPtr blackboard, Loading *loading,
                             bool lDebug)
{
    auto *manager = new XmlManager(sPath, xmlDataToSend, false, loading, std::move(blackboard), owner);
    manager->addEventListener(XmlManagerEvent::READY, owner, callBack);
    manager->addEventListener(XmlManagerEvent::ERROR, owner, callBack);
    manager->setDebug(lDebug || s_globalXmlDebug);
    manager->start();
    return manager;
}

std::shared_ptr<SingleAction> C64::addAction(ActionLine *actionline, QObject *owner,
                                             platform::EventDispatcher::Handler funct, const QString &action,
                                             int priority, const QVariantList &parameters)
{
    auto single = SingleAction::make(action, parameters);
    single->setPriority(priority);
    single->addEventListener(SingleAction::ACTION_BEGIN, owner, std::move(funct));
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
    const auto *actionEvent = dynamic_cast<const ActionEvent *>(&event);
    if (!actionEvent || !actionEvent->getAction())
        return traceError(STOP_ACTION_WRONG_ARGUMENT);
    actionEvent->getAction()->stopAction();
}

void C64::stopAction(QObject *actionline)
{
    auto *line = qobject_cast<ActionLine *>(actionline);
    if (!line)
        return traceError(STOP_ACTION_WRONG_ARGUMENT);
    line->stopAction();
}
