/*
 * An AsyncChild holder lets go of its child in two steps: it disposes the child at once and
 * deletes it later, from the event loop. That lets an owner drop a child from inside one of the
 * child's own events.
 */
#include "platform/events/AsyncChild.h"

#include "support/LoopHelpers.h"

#include <QPointer>

#include <gtest/gtest.h>

using platform::AsyncChild;
using platform::Event;
using platform::EventDispatcher;

namespace {
class Child : public EventDispatcher {
public:
    int disposed = 0;
    void dispose() { ++disposed; }
    void fire()
    {
        Event e("done");
        dispatchEvent(e);
    }
};

class Owner : public QObject {
public:
    AsyncChild<Child> child{this};
    QPointer<Child> seen;
    int calls = 0;
    bool disposedBeforeDelete = false;
    void onDone(Event &)
    {
        ++calls;
        // The QPointer becomes null when the child is deleted, so it can tell a disposed child
        // from a destroyed one.
        seen = child.get();
        child.reset(); // let go of the child while it fires
        // Read straight after reset, this holds only if dispose has already run and the deletion
        // has not.
        disposedBeforeDelete = seen && seen->disposed == 1;
    }
};
} // namespace

TEST(AsyncChild, LettingGoWhileTheChildFiresDisposesItAndDeletesItOnlyAfterTheEvent)
{
    Owner owner;
    auto *child = owner.child.reset(new Child);
    QObject other;
    int othersCalls = 0;
    child->addEventListener("done", &owner, &Owner::onDone);
    child->addEventListener("done", &other, [&](Event &) { ++othersCalls; });
    child->fire();
    EXPECT_FALSE(owner.child);
    EXPECT_TRUE(owner.disposedBeforeDelete);
    ASSERT_TRUE(owner.seen) << "still alive for the rest of its dispatch";
    EXPECT_EQ(othersCalls, 1);
    // The child is disposed but alive, so it can fire again; only the listener added by the other
    // object answers.
    owner.seen->fire();
    EXPECT_EQ(owner.calls, 1) << "the owner's listeners went";
    EXPECT_EQ(othersCalls, 2) << "other listeners stay";
    EXPECT_TRUE(testsupport::waitUntil([&] { return owner.seen.isNull(); }));
}

TEST(AsyncChild, AChildDeletedElsewhereIsForgottenAndTheHolderDropsItsLastChild)
{
    Owner owner;
    // The holder must notice a delete it did not make, or its later reset would touch a dead
    // child.
    delete owner.child.reset(new Child);
    EXPECT_FALSE(owner.child);
    owner.child.reset(); // nothing to let go of

    QPointer<Child> last;
    {
        // The inner scope destroys the holder, which must treat its child as reset does.
        Owner shortLived;
        last = shortLived.child.reset(new Child);
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->disposed, 1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return last.isNull(); }));
}
