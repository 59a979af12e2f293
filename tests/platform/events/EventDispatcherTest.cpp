/*
 * Listeners are registered on an EventDispatcher under a type name and an owner, and the tests
 * check who is called, in what order, and when a listener stops being called. Most append to a
 * shared string list, so one comparison covers both the calls and their order. The cases run from
 * identity and priority, through changes made in the middle of a dispatch, to bubbling along
 * display parents.
 */
#include "platform/Log.h"
#include "platform/display/DisplayContainer.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/ProgressEvent.h"

#include <gtest/gtest.h>

using platform::Event;
using platform::EventDispatcher;

namespace {
class Recorder : public QObject {
public:
    // A pointer, so that several recorders write to one list and the order between owners can be
    // seen.
    QStringList *log;
    QString name;
    Recorder(QStringList *l, QString n) : log(l), name(std::move(n)) {}
    void on(Event &e) { log->append(name + ":" + e.type()); }
    void other(Event &e) { log->append(name + "-other:" + e.type()); }
    void progress(platform::ProgressEvent &e) { log->append(name + "-progress:" + e.type()); }
};
} // namespace

TEST(EventDispatcher, PriorityThenRegistrationOrderAndOneRegistrationPerPair)
{
    EventDispatcher d;
    QStringList log;
    Recorder a(&log, "a"), b(&log, "b"), c(&log, "c");
    d.addEventListener("x", &a, &Recorder::on);
    // Priority 5 runs before the default, so b comes first although it was added second; a and c
    // keep their order of registration.
    d.addEventListener("x", &b, &Recorder::on, 5);
    d.addEventListener("x", &c, &Recorder::on);
    d.addEventListener("x", &a, &Recorder::on); // same pair: ignored
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(log, (QStringList{"b:x", "a:x", "c:x"}));
}

TEST(EventDispatcher, MemberListenerIdentityIsOwnerAndMethodInEitherForm)
{
    using Steps = std::function<void(EventDispatcher &, Recorder &)>;
    using L = EventDispatcher::Listener;
    // Each row runs its steps on a fresh dispatcher and states both what a dispatch must call and
    // what hasEventListener must answer for the two methods.
    struct Case {
        const char *what;
        Steps steps;
        QStringList called;
        bool hasOn, hasOther;
    };
    const Case cases[] = {
        {"two methods of one owner are two registrations",
         [](EventDispatcher &d, Recorder &a) {
             d.addEventListener("x", &a, &Recorder::on);
             d.addEventListener("x", &a, &Recorder::other);
         },
         {"a:x", "a-other:x"}, true, true},
        {"removing one method keeps the other",
         [](EventDispatcher &d, Recorder &a) {
             d.addEventListener("x", &a, &Recorder::on);
             d.addEventListener("x", &a, &Recorder::other);
             d.removeEventListener("x", &a, &Recorder::on);
         },
         {"a-other:x"}, false, true},
        {"removing another method removes nothing",
         [](EventDispatcher &d, Recorder &a) {
             d.addEventListener("x", &a, &Recorder::on);
             d.removeEventListener("x", &a, &Recorder::other);
         },
         {"a:x"}, true, false},
        {"a listener value and the member form are one registration",
         [](EventDispatcher &d, Recorder &a) {
             d.addEventListener("x", L::of(&a, &Recorder::on));
             // The value form above already registered this owner and method, so this adds nothing
             // and the dispatch calls a once, not twice.
             d.addEventListener("x", &a, &Recorder::on);
         },
         {"a:x"}, true, false},
        {"a listener value removes the member form",
         [](EventDispatcher &d, Recorder &a) {
             d.addEventListener("x", &a, &Recorder::on);
             d.addEventListener("x", &a, &Recorder::other);
             d.removeEventListener("x", L::of(&a, &Recorder::on));
         },
         {"a-other:x"}, false, true},
        {"the member form removes a listener value",
         [](EventDispatcher &d, Recorder &a) {
             d.addEventListener("x", L::of(&a, &Recorder::other));
             // The pair is matched by owner and method, whichever form was used to add it, so no
             // listener is left.
             d.removeEventListener("x", &a, &Recorder::other);
         },
         {}, false, false},
    };
    for (const Case &c : cases) {
        EventDispatcher d;
        QStringList log;
        Recorder a(&log, "a");
        c.steps(d, a);
        Event e("x");
        d.dispatchEvent(e);
        EXPECT_EQ(log, c.called) << c.what;
        // Asking with a newly made listener value works because values are compared by owner and
        // method, not by instance.
        EXPECT_EQ(d.hasEventListener("x", L::of(&a, &Recorder::on)), c.hasOn) << c.what;
        EXPECT_EQ(d.hasEventListener("x", L::of(&a, &Recorder::other)), c.hasOther) << c.what;
    }
}

TEST(EventDispatcher, AnEventOfAnotherClassThanTheListenerTakesIsLoggedNotDelivered)
{
    EventDispatcher d;
    QStringList log;
    Recorder a(&log, "a"), b(&log, "b");
    // This listener takes a derived event class, while the type name "x" says nothing about the
    // class an event will have.
    d.addEventListener("x", &a, &Recorder::progress);
    d.addEventListener("x", &b, &Recorder::on);
    QStringList lines;
    const int sink = platform::Log::addSink([&](const QString &line) { lines << line; });
    Event plain("x");
    d.dispatchEvent(plain);
    platform::ProgressEvent progress("x", 1, 2);
    // This one fits both listeners, as b takes the base class. Together with the plain event
    // before it, b is called twice and a once.
    d.dispatchEvent(progress);
    // Removed before the checks, because a failing ASSERT leaves the test at once and the sink
    // would keep pointing at the local list.
    platform::Log::removeSink(sink);
    EXPECT_EQ(log, (QStringList{"b:x", "a-progress:x", "b:x"})) << "the others still get the event";
    // One line for the single mismatch; the fitting dispatch logs nothing.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("PROGRAMMING ERROR: a listener of \"x\" takes platform::ProgressEvent but was given "
                                    "platform::Event"))
        << lines[0].toStdString();
}

TEST(EventDispatcher, ListenersOfADestroyedOwnerAreNeverCalled)
{
    EventDispatcher d;
    QStringList log;
    auto *a = new Recorder(&log, "a");
    d.addEventListener("x", a, &Recorder::on);
    // A lambda is tied to its owner just as a method is, so deleting the owner ends both
    // registrations.
    d.addEventListener("x", a, [&](Event &) { log.append("lambda"); });
    delete a;
    EXPECT_FALSE(d.hasEventListener("x"));
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_TRUE(log.isEmpty());
}

TEST(EventDispatcher, RemovalAndAdditionDuringDispatch)
{
    EventDispatcher d;
    QStringList log;
    QObject owner;
    // Captured by reference, because the id is known only after the first listener has been added.
    quint64 second = 0;
    d.addEventListener("x", &owner, [&](Event &) {
        log.append("first");
        // Takes effect within the running dispatch: the second listener is next in line but is no
        // longer called.
        d.removeEventListener(second);
        // An addition waits for the next dispatch. The second dispatch therefore calls "first" and
        // the "late" added in round one, while the "late" added in round two has yet to run.
        d.addEventListener("x", &owner, [&](Event &) { log.append("late"); });
    });
    second = d.addEventListener("x", &owner, [&](Event &) { log.append("second"); });
    Event e("x");
    d.dispatchEvent(e);
    EXPECT_EQ(log, QStringList{"first"});
    Event again("x");
    d.dispatchEvent(again);
    EXPECT_EQ(log, (QStringList{"first", "first", "late"}));
}

TEST(EventDispatcher, StopImmediatePropagationAndPreventDefault)
{
    EventDispatcher d;
    QObject owner;
    int calls = 0;
    d.addEventListener("x", &owner, [&](Event &e) {
        ++calls;
        e.preventDefault();
        e.stopImmediatePropagation();
    });
    d.addEventListener("x", &owner, [&](Event &) { ++calls; });
    // The third argument makes the event cancelable, and dispatchEvent then returns false once a
    // listener has prevented the default.
    Event cancelable("x", false, true);
    EXPECT_FALSE(d.dispatchEvent(cancelable));
    Event plain("x");
    EXPECT_TRUE(d.dispatchEvent(plain)); // not cancelable: default stays
    // The first listener runs once per dispatch and stops the rest, so the second one is not
    // reached either time.
    EXPECT_EQ(calls, 2);
}

TEST(EventDispatcher, BubblingThroughDisplayParentsStopsOnRequest)
{
    platform::DisplayContainer root;
    auto *mid = new platform::DisplayContainer;
    auto *leaf = new platform::DisplayObject;
    root.addChild(mid);
    mid->addChild(leaf);
    QStringList log;
    QObject owner;
    // Logs "?" if the event reaches the leaf with a current target that differs from its target.
    leaf->addEventListener("tap", &owner, [&](Event &e) { log.append(e.currentTarget() == e.target() ? "leaf" : "?"); });
    mid->addEventListener("tap", &owner, [&](Event &) { log.append("mid"); });
    root.addEventListener("tap", &owner, [&](Event &) { log.append("root"); });
    // The second argument turns bubbling on; the event then climbs from the leaf through its
    // parents.
    Event bubbling("tap", true);
    leaf->dispatchEvent(bubbling);
    EXPECT_EQ(log, (QStringList{"leaf", "mid", "root"}));

    log.clear();
    // Stopping here keeps the event from root. The logging listener on mid was added earlier and
    // has already run.
    mid->addEventListener("tap", &owner, [&](Event &e) { e.stopPropagation(); });
    Event stopped("tap", true);
    leaf->dispatchEvent(stopped);
    EXPECT_EQ(log, (QStringList{"leaf", "mid"}));
}
