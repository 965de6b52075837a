/*
 * Drives an object's event list through the static calls on Object, using one shared callback,
 * Record, that appends "name:kind" to a log. The user data pointer tells the listeners apart, and
 * fields in each listener make the callback remove an entry or destroy the object while delivery
 * is still running. The expected logs pin down the order of the walk, and the live entry count
 * shows whether entries were returned. Listeners are stack locals held by raw pointer, so each
 * test removes them or destroys the object before it returns.
 */
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Tests/ObjectTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What a listener saw, and what it does when called.
struct Listener
{
    std::string name;
    std::vector<std::string>* log;
    Object* removeFrom = nullptr;       // remove this listener from that object...
    Listener* removeTarget = nullptr;   // ...or another listener
    Object* destroyOnCall = nullptr;
    int calls = 0;
};

void Record(void* userData, Object*, int32_t kind)
{
    Listener& listener = *static_cast<Listener*>(userData);
    ++listener.calls;
    listener.log->push_back(listener.name + ":" + std::to_string(kind));
    if (listener.removeFrom)
    {
        // Without a removeTarget the listener removes its own entry, the one being delivered right
        // now.
        Listener* target = listener.removeTarget ? listener.removeTarget : &listener;
        Object::RemoveEvent(listener.removeFrom, &Record, target);
    }
    if (listener.destroyOnCall)
    {
        Object* victim = listener.destroyOnCall;
        // Disarmed before the destroy, because the teardown sends the destroyed event to this same
        // listener; still armed, the nested call would destroy the victim again.
        listener.destroyOnCall = nullptr;
        DestroySingleObject(victim);
    }
}

// Never added to an object. It shows that a lookup or removal must match the function as well as
// the user data.
void Other(void*, Object*, int32_t) {}
} // namespace

using ObjectEvents = ObjectModelTest;

TEST_F(ObjectEvents, DeliveredNewestFirstAndNothingWithoutEntries)
{
    std::vector<std::string> log;
    Object* object = CreateFromCode<TestAsset>();
    Object::InvokeEvent(object, kObjectEventBecameVisible);
    EXPECT_TRUE(log.empty());

    Listener a{"a", &log}, b{"b", &log}, c{"c", &log};
    Object::AddEvent(object, &Record, &a);
    Object::AddEvent(object, &Record, &b);
    Object::AddEvent(object, &Record, &c);
    Object::InvokeEvent(object, kObjectEventBecameInvisible);
    // The walk runs against the order of adding: a, b, c went in, so c is called first. The number
    // after the colon is the event kind, 1 here and 2 for the destroyed event below.
    EXPECT_EQ(log, (std::vector<std::string>{"c:1", "b:1", "a:1"}));
    EXPECT_TRUE(Object::HasEvent(object, &Record, &b));
    EXPECT_FALSE(Object::HasEvent(object, &Other, &b));
    EXPECT_EQ(GetEventManagerLiveEntryCount(), 3u);
    log.clear();
    DestroySingleObject(object); // the listeners live on this stack
    EXPECT_EQ(log, (std::vector<std::string>{"c:2", "b:2", "a:2"}));
}

TEST_F(ObjectEvents, RemovalDuringDeliveryNeverStopsOrDerailsTheWalk)
{
    struct Case
    {
        const char* what;
        int remover;      // index of the listener that removes (a=0, b=1, c=2)
        int removed;      // index of the listener it removes
        std::vector<std::string> firstPass;
        std::vector<std::string> secondPass;
    };
    // The walk order is c, b, a, and b does the removing. Taking out a, which is still ahead,
    // drops it from the first pass already; taking out c, which has had its call, shows only in
    // the second pass.
    const Case cases[] = {
        {"own entry", 1, 1, {"c:0", "b:0", "a:0"}, {"c:0", "a:0"}},
        {"the next entry", 1, 0, {"c:0", "b:0"}, {"c:0", "b:0"}},
        {"an entry already called", 1, 2, {"c:0", "b:0", "a:0"}, {"b:0", "a:0"}},
    };
    for (const Case& testCase : cases)
    {
        std::vector<std::string> log;
        Object* object = CreateFromCode<TestAsset>();
        Listener listeners[3] = {{"a", &log}, {"b", &log}, {"c", &log}};
        for (Listener& listener : listeners)
            Object::AddEvent(object, &Record, &listener);
        listeners[testCase.remover].removeFrom = object;
        listeners[testCase.remover].removeTarget = &listeners[testCase.removed];

        Object::InvokeEvent(object, kObjectEventBecameVisible);
        EXPECT_EQ(log, testCase.firstPass) << testCase.what;
        // Disarmed so that the second pass shows just the effect of the first removal.
        listeners[testCase.remover].removeFrom = nullptr;
        log.clear();
        Object::InvokeEvent(object, kObjectEventBecameVisible);
        EXPECT_EQ(log, testCase.secondPass) << testCase.what;
        EXPECT_FALSE(Object::HasEvent(object, &Record, &listeners[testCase.removed])) << testCase.what;
        EXPECT_EQ(GetEventManagerLiveEntryCount(), 2u) << testCase.what;
        // One of the three pairs is already gone, so this also relies on removing an absent pair
        // doing nothing.
        for (Listener& listener : listeners)
            Object::RemoveEvent(object, &Record, &listener);
        DestroySingleObject(object);
    }
}

TEST_F(ObjectEvents, RemovingAPairAddedTwiceRemovesOneEntry)
{
    std::vector<std::string> log;
    Object* object = CreateFromCode<TestAsset>();
    Listener twice{"t", &log}, other{"o", &log};
    Object::AddEvent(object, &Record, &twice);
    Object::AddEvent(object, &Record, &other);
    Object::AddEvent(object, &Record, &twice);
    Object::RemoveEvent(object, &Record, &twice);
    Object::RemoveEvent(object, &Other, &twice); // no match: nothing
    Object::InvokeEvent(object, kObjectEventBecameVisible);
    // The newest entry went: "o" now comes first.
    EXPECT_EQ(log, (std::vector<std::string>{"o:0", "t:0"}));
    DestroySingleObject(object); // the listeners live on this stack
}

TEST_F(ObjectEvents, TeardownSendsDestroyedOnceAndReturnsEveryEntry)
{
    std::vector<std::string> log;
    Object* object = CreateFromCode<TestAsset>();
    Listener a{"a", &log}, b{"b", &log};
    Object::AddEvent(object, &Record, &a);
    Object::AddEvent(object, &Record, &b);
    DestroySingleObject(object);
    EXPECT_EQ(log, (std::vector<std::string>{"b:2", "a:2"}));
    // The entries are back as soon as the destroy returns, not at some later clean-up.
    EXPECT_EQ(GetEventManagerLiveEntryCount(), 0u);

    // Without entries nothing is called.
    DestroySingleObject(CreateFromCode<TestAsset>());
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ObjectEvents, ObjectDestroyedByItsOwnListenerEndsTheWalkSafely)
{
    std::vector<std::string> log;
    Object* object = CreateFromCode<TestAsset>();
    Object* bystander = CreateFromCode<TestAsset>();
    Listener first{"first", &log}, killer{"killer", &log}, last{"last", &log};
    // Added in reverse, so that the walk meets first, then killer, then last. When killer destroys
    // the object, last is still waiting for the outer event and must not get it: "last:0" is
    // missing from the log.
    Object::AddEvent(object, &Record, &last);
    Object::AddEvent(object, &Record, &killer);
    Object::AddEvent(object, &Record, &first);
    // The same listener on a second object, to show that the teardown returns only the entries of
    // the destroyed one.
    Object::AddEvent(bystander, &Record, &last);
    killer.destroyOnCall = object;

    Object::InvokeEvent(object, kObjectEventBecameVisible);
    // The teardown inside the walk tells everyone (killer included) once; the
    // outer walk then finds only returned entries and calls nobody.
    EXPECT_EQ(log, (std::vector<std::string>{"first:0", "killer:0", "first:2", "killer:2", "last:2"}));
    EXPECT_EQ(GetEventManagerLiveEntryCount(), 1u); // the bystander's entry

    // Returned entries are reused once the delivery is over.
    Object::AddEvent(bystander, &Record, &first);
    EXPECT_EQ(GetEventManagerLiveEntryCount(), 2u);
    Object::RemoveEvent(bystander, &Record, &first);
    Object::RemoveEvent(bystander, &Record, &last);
}
