// The class library's collections: order, errors, sorting, and liveness of
// what they hold.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"
#include "Platform/Aotrun/System/Collections/Generic/Queue.h"
#include "Platform/Aotrun/System/Collections/Generic/Stack.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Collections/IComparer.h"
#include "Platform/Aotrun/System/Formatting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AotTest;
using System::String;
using System::Collections::ArrayList;
using System::Collections::Hashtable;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;
using System::Collections::Generic::Queue;
using System::Collections::Generic::Stack;

namespace AotTest
{
// Orders boxed ints from the largest down.
class DescendingComparer : public System::Object
{
    KELTO_MANAGED_CLASS(DescendingComparer, System::Object)
    KELTO_METHOD(public, int32_t, Compare, (Ref<System::Object> a, Ref<System::Object> b))
    {
        // The operands are swapped to reverse the order: comparing 1 with 8 gives 7, which puts 1
        // after 8. The subtraction suits the small values used here; a difference beyond int32_t
        // would overflow.
        return Unbox<int32_t>(b) - Unbox<int32_t>(a);
    }
};
} // namespace AotTest

KELTO_REGISTER_CLASS(AotTest::DescendingComparer, "AotrunTests", "AotTest", "DescendingComparer")
{
    // The sort test casts a DescendingComparer to IComparer, which needs this registration.
    c.Implements<System::Collections::IComparer>();
}

namespace
{
template<class Table>
std::string Keys(const Ref<Table>& table)
{
    std::string text;
    // Writes the entries in iteration order, so comparing the text checks the order as well as the
    // contents. Values must not be null, because ToUtf8 is called on each.
    for (auto [key, value] : *table)
        text += std::to_string(key) + "=" + value->ToUtf8() + " ";
    return text;
}

// Fills a new collection of each kind with Finalizable objects that only
// the collections reference; returns weak handles to the objects and a
// strong handle to a list of the collections.
__attribute__((noinline)) uint32_t FillCollections(int count, std::vector<uint32_t>& weak)
{
    // Keeping this function out of line confines these references to a frame that is gone when it
    // returns, so they do not stay in the test's own frame.
    auto dictionary = New<Dictionary<int32_t, Finalizable>>();
    auto table = New<Hashtable>();
    auto list = New<ArrayList>();
    auto queue = New<Queue<Finalizable>>();
    auto stack = New<Stack<Finalizable>>();
    auto generic = New<List<Finalizable>>();
    for (int i = 0; i < count; ++i)
    {
        Finalizable* a = New<Finalizable>();
        a->payload = i;
        dictionary->Add(i, a);
        // The same object goes into all six collections. Hashtable takes objects as keys, so the
        // integer is boxed.
        table->set_Item(BoxValue(i), a);
        list->Add(a);
        queue->Enqueue(a);
        stack->Push(a);
        generic->Add(a);
        // A weak handle does not keep its object alive, and its target reads as null once the
        // object is reclaimed.
        weak.push_back(aotrun_gchandle_new_weak(a));
    }
    auto holder = New<ArrayList>();
    // ReadCollections fetches the collections by position, so this order must stay in step with
    // its indexes: 0 dictionary, 1 table, 3 queue, 4 stack.
    for (System::Object* collection : std::initializer_list<System::Object*>{dictionary, table, list, queue, stack, generic})
        holder->Add(collection);
    return aotrun_gchandle_new(holder, false);
}

// Out of line for the same reason as FillCollections: the pointers it loads must not linger in the
// test's frame and hold the objects after the handle is freed.
__attribute__((noinline)) void ReadCollections(uint32_t holder)
{
    auto collections = static_cast<ArrayList*>(aotrun_gchandle_get_target(holder));
    auto dictionary = Cast<Dictionary<int32_t, Finalizable>>(collections->get_Item(0));
    EXPECT_EQ(dictionary->get_Item(123)->payload, 123);
    auto table = Cast<Hashtable>(collections->get_Item(1));
    EXPECT_EQ(Cast<Finalizable>(table->get_Item(BoxValue(7)))->payload, 7);
    auto queue = Cast<Queue<Finalizable>>(collections->get_Item(3));
    EXPECT_EQ(queue->Peek()->payload, 0);
    auto stack = Cast<Stack<Finalizable>>(collections->get_Item(4));
    // The last object pushed carries payload 299, one less than the test's kCount; changing that
    // count means changing this number.
    EXPECT_EQ(stack->Peek()->payload, 299);
}

// Overwrites stack slots the earlier calls left behind.
__attribute__((noinline)) void ClearStack()
{
    // volatile keeps the compiler from dropping writes to a buffer that is never read.
    volatile char buffer[16384];
    for (size_t i = 0; i < sizeof(buffer); ++i)
        buffer[i] = 0;
}
} // namespace

TEST(AotrunDictionary, KeepsEntryOrderAndReusesFreedSlots)
{
    auto table = New<Dictionary<int32_t, String>>();
    for (int32_t key : {5, 1, 9, 3})
        table->Add(key, Format("v{0}", key));
    EXPECT_EQ(Keys(table), "5=v5 1=v1 9=v9 3=v3 ");
    table->Remove(1);
    table->Remove(9);
    table->set_Item(7, S("v7")); // takes the slot 9 left (the last freed)
    table->set_Item(8, S("v8")); // then the slot 1 left
    table->set_Item(2, S("v2")); // then the end
    table->set_Item(5, S("five")); // replacing keeps the place
    // The slots now hold 5, 8, 7, 3, 2. Iteration follows the slots, so 8 comes before 7 although
    // it was added later.
    EXPECT_EQ(Keys(table), "5=five 8=v8 7=v7 3=v3 2=v2 ");
    EXPECT_EQ(table->Count(), 5);

    // A thousand more keys make the table grow; the five older entries must still be found
    // afterwards, hence 1005. Null is accepted as a value.
    for (int32_t key = 100; key < 1100; ++key)
        table->Add(key, nullptr);
    EXPECT_EQ(table->Count(), 1005);
    for (int32_t key = 100; key < 1100; ++key)
        ASSERT_TRUE(table->ContainsKey(key)) << key;
    EXPECT_EQ(table->get_Item(8)->ToUtf8(), "v8");
    EXPECT_FALSE(table->ContainsKey(1));
    // S makes a new string object, so the match depends on the text and not on identity.
    EXPECT_TRUE(table->ContainsValue(S("v7")));

    EXPECT_EQ(RaisedClass([&] { table->get_Item(1); }), System::Collections::Generic::KeyNotFoundException::GetClass());
    // Add refuses a key that is present, where set_Item above replaced the value.
    EXPECT_EQ(RaisedClass([&] { table->Add(7, nullptr); }), System::ArgumentException::GetClass());
    // Starts out non-null so that the null checked below proves a failed lookup clears the output.
    String* found = S("x");
    EXPECT_FALSE(table->TryGetValue(1, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(table->TryGetValue(3, found));
    EXPECT_EQ(found->ToUtf8(), "v3");

    // Entries still follow key 3 when the removal happens, so the loop takes another step and that
    // step raises.
    EXPECT_EQ(RaisedClass([&] {
                  for (auto entry : *table)
                      if (entry.key == 3)
                          table->Remove(7);
              }),
              System::InvalidOperationException::GetClass());
    table->Clear();
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(Keys(table), "");
}

TEST(AotrunDictionary, StringKeysCompareByValue)
{
    auto table = New<Dictionary<String, int32_t>>();
    table->Add(S("alpha"), 1);
    table->set_Item(S("beta"), 2);
    EXPECT_EQ(table->get_Item(S("alpha")), 1); // another string object with the same text
    table->set_Item(S("alpha"), 3);
    EXPECT_EQ(table->Count(), 2);
    EXPECT_EQ(table->get_Item(S("alpha")), 3);
    // Remove reports whether the key was there: true the first time, false when repeated.
    EXPECT_TRUE(table->Remove(S("beta")));
    EXPECT_FALSE(table->Remove(S("beta")));
    EXPECT_EQ(RaisedClass([&] { table->Add(nullptr, 1); }), System::ArgumentNullException::GetClass());
    // A null key raises in a lookup too, instead of counting as absent.
    EXPECT_EQ(RaisedClass([&] { table->ContainsKey(nullptr); }), System::ArgumentNullException::GetClass());

    auto keys = table->get_Keys();
    ASSERT_EQ(keys->Length(), 1);
    EXPECT_EQ(keys->At(0)->ToUtf8(), "alpha");
}

TEST(AotrunHashtable, BoxedKeysAndInsertionOrder)
{
    auto table = New<Hashtable>();
    table->set_Item(BoxValue(3), S("three"));
    table->set_Item(S("name"), S("x"));
    table->Add(BoxValue(1.5f), BoxValue(true));
    EXPECT_EQ(Cast<String>(table->get_Item(BoxValue(3)))->ToUtf8(), "three");
    EXPECT_EQ(table->get_Item(BoxValue(int64_t(3))), nullptr); // a long 3 is another key
    EXPECT_EQ(table->get_Item(BoxValue(4)), nullptr);
    EXPECT_TRUE(table->ContainsKey(S("name")));
    EXPECT_TRUE(table->ContainsValue(BoxValue(true)));

    // Unlike the Dictionary above, the table does not give the freed place to the next key: 3,
    // name, 1.5 becomes name, 1.5, 3.
    table->Remove(BoxValue(3));
    table->set_Item(BoxValue(3), S("again")); // back at the end
    table->set_Item(S("name"), S("y"));      // keeps its place
    std::string order;
    for (System::Collections::DictionaryEntry entry : *table)
        order += TextOf(entry.Key.Get())->ToUtf8() + ":" + TextOf(entry.Value.Get())->ToUtf8() + " ";
    EXPECT_EQ(order, "name:y 1.5:True 3:again ");
    EXPECT_EQ(table->get_Keys()->Count(), 3);

    try
    {
        // The handler checks the message as well as the class, so RaisedClass is not enough.
        // Reaching the next line means that nothing was raised.
        table->Add(S("name"), nullptr);
        ADD_FAILURE();
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(DescribeException(raised.Get()),
                  "System.ArgumentException: Item has already been added. Key in dictionary: 'name'  Key being added: 'name'");
    }
    EXPECT_EQ(RaisedClass([&] { table->get_Item(nullptr); }), System::ArgumentNullException::GetClass());

    // The copy must be independent: clearing the original leaves its three entries in place.
    auto copy = Cast<Hashtable>(table->Clone());
    table->Clear();
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(copy->Count(), 3);
    for (int i = 0; i < 200; ++i)
        copy->set_Item(BoxValue(i), BoxValue(i * 2));
    for (int i = 0; i < 200; i += 2)
        copy->Remove(BoxValue(i));
    // The copy held 3 entries and key 3 was already among them, so adding 0 to 199 makes 202.
    // Removing the 100 even keys leaves 102: the 100 odd ones, "name" and 1.5.
    EXPECT_EQ(copy->Count(), 102);
    EXPECT_EQ(Unbox<int32_t>(copy->get_Item(BoxValue(199))), 398);
}

TEST(AotrunLists, SortSearchAndEdit)
{
    auto numbers = New<List<int32_t>>();
    for (int32_t value : {5, 3, 9, 1, 7, 3})
        numbers->Add(value);
    numbers->Sort();
    EXPECT_EQ(std::vector<int32_t>(numbers->begin(), numbers->end()), (std::vector<int32_t>{1, 3, 3, 5, 7, 9}));
    numbers->Sort([](int32_t a, int32_t b) { return b - a; });
    EXPECT_EQ(std::vector<int32_t>(numbers->begin(), numbers->end()), (std::vector<int32_t>{9, 7, 5, 3, 3, 1}));
    // Removing both 3s leaves 9, 7, 5, 1, so the first value below 6 is the 5 at index 2.
    EXPECT_EQ(numbers->RemoveAll([](int32_t v) { return v == 3; }), 2);
    EXPECT_EQ(numbers->FindIndex([](int32_t v) { return v < 6; }), 2);
    // When nothing matches, Find returns the element type's default, here 0, which a caller cannot
    // tell from a stored zero.
    EXPECT_EQ(numbers->Find([](int32_t v) { return v > 100; }), 0);
    numbers->Reverse();
    // Reversing gives 1, 5, 7, 9; the two new values go in before index 1.
    numbers->InsertRange(1, Array<int32_t>::New({20, 21}));
    EXPECT_EQ(std::vector<int32_t>(numbers->begin(), numbers->end()), (std::vector<int32_t>{1, 20, 21, 5, 7, 9}));
    // The arguments are a start index and a count, not an end index.
    auto middle = numbers->GetRange(1, 3);
    EXPECT_EQ(std::vector<int32_t>(middle->begin(), middle->end()), (std::vector<int32_t>{20, 21, 5}));
    numbers->RemoveRange(0, 4);
    EXPECT_EQ(std::vector<int32_t>(numbers->begin(), numbers->end()), (std::vector<int32_t>{7, 9}));
    // Start 1 plus count 5 runs past the two remaining elements.
    EXPECT_EQ(RaisedClass([&] { numbers->GetRange(1, 5); }), System::ArgumentException::GetClass());
    EXPECT_EQ(RaisedClass([&] { numbers->ForEach([&](int32_t) { numbers->Add(1); }); }),
              System::InvalidOperationException::GetClass());

    auto words = New<List<String>>();
    for (const char* word : {"pear", "Apple", "apple", "banana"})
        words->Add(S(word));
    words->Sort(); // culture order: lower case first among equal letters
    std::vector<std::string> sorted;
    for (String* word : *words)
        sorted.push_back(word->ToUtf8());
    EXPECT_EQ(sorted, (std::vector<std::string>{"apple", "Apple", "banana", "pear"}));
    EXPECT_EQ(words->IndexOf(S("banana")), 2);

    // A comparer that contradicts itself stops with an error, not a crash.
    auto many = New<List<int32_t>>();
    // 7 and 64 share no factor, so this yields each number from 0 to 63 exactly once, in scattered
    // order.
    for (int32_t i = 0; i < 64; ++i)
        many->Add(i * 7 % 64);
    // Answering -1 for any pair claims both a < b and b < a, which no order can satisfy.
    EXPECT_EQ(RaisedClass([&] { many->Sort([](int32_t, int32_t) { return -1; }); }),
              System::InvalidOperationException::GetClass());
    // The failed sort must not lose or add elements; the order it leaves is not checked.
    EXPECT_EQ(many->Count(), 64);
}

TEST(AotrunLists, ForeachRaisesWhenTheLoopChangesTheList)
{
    // C#'s foreach over a List<T>: a change made in the body, at any element
    // (the last included), raises at the next step; reading and writing other
    // objects does not.
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing; the
        // list and element arrive as arguments.
        void (*change)(List<int32_t>* list, int32_t element);
    };
    // A change need not alter the length to count: set_Item and Sort keep three elements, and the
    // list is already sorted. The cases at the last element check that the loop still looks for
    // changes when it has nothing left to visit.
    const Case kChanges[] = {
        {"Add at the first", [](List<int32_t>* list, int32_t element) { if (element == 10) list->Add(99); }},
        {"RemoveAt at the second", [](List<int32_t>* list, int32_t element) { if (element == 20) list->RemoveAt(0); }},
        {"Clear at the last", [](List<int32_t>* list, int32_t element) { if (element == 30) list->Clear(); }},
        {"set_Item at the last", [](List<int32_t>* list, int32_t element) { if (element == 30) list->set_Item(0, 5); }},
        {"Sort", [](List<int32_t>* list, int32_t) { list->Sort(); }},
    };
    for (const Case& test : kChanges)
    {
        auto numbers = New<List<int32_t>>();
        for (int32_t value : {10, 20, 30})
            numbers->Add(value);
        int32_t visited = 0;
        // Guard hands back the exception object, or null when nothing was raised, so both its
        // class and its message can be checked.
        System::Exception* failure = Guard([&] {
            for (int32_t element : *numbers)
            {
                ++visited;
                test.change(numbers.Get(), element);
            }
        });
        ASSERT_NE(failure, nullptr) << test.name;
        EXPECT_EQ(failure->GetRtClass(), System::InvalidOperationException::GetClass()) << test.name;
        EXPECT_EQ(DescribeException(failure),
                  "System.InvalidOperationException: Collection was modified; enumeration operation may not execute.")
            << test.name;
        // The list starts with three elements, so a fourth visit would mean the loop had gone on
        // to the 99 added by the first case.
        EXPECT_LE(visited, 3) << test.name;
    }

    // Unchanged, every element once, in order; an empty list runs no body.
    auto numbers = New<List<int32_t>>();
    std::vector<int32_t> seen;
    for (int32_t element : *numbers)
        seen.push_back(element);
    EXPECT_TRUE(seen.empty());
    for (int32_t value : {1, 2, 3})
        numbers->Add(value);
    // Reading Count inside the body is no change, so the loop completes. Each element has the
    // count of 3 added, giving 4, 5 and 6.
    EXPECT_EQ(Guard([&] {
                  for (int32_t element : *numbers)
                      seen.push_back(element + numbers->Count());
              }),
              nullptr);
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 5, 6}));
}

TEST(AotrunArrayList, UntypedListSortsWithAComparer)
{
    auto list = New<ArrayList>();
    for (int32_t value : {4, 8, 1, 6})
    {
        // Add returns the index of the new element, which is the old count.
        const int32_t index = list->Add(BoxValue(value));
        EXPECT_EQ(index, list->Count() - 1);
    }
    list->Sort();
    std::string order;
    for (const Ref<System::Object>& item : *list)
        order += TextOf(item.Get())->ToUtf8();
    EXPECT_EQ(order, "1468");
    list->Sort(Cast<System::Collections::IComparer>(New<DescendingComparer>()));
    order.clear();
    for (const Ref<System::Object>& item : *list)
        order += TextOf(item.Get())->ToUtf8();
    EXPECT_EQ(order, "8641");
    // BoxValue makes a new box, so Contains and the Remove below must match by value and not by
    // identity.
    EXPECT_TRUE(list->Contains(BoxValue(6)));
    list->Remove(BoxValue(6));
    // Removing 6 from 8, 6, 4, 1 leaves 1 at index 2.
    EXPECT_EQ(list->IndexOf(BoxValue(1)), 2);
    list->Insert(0, nullptr);
    EXPECT_EQ(list->get_Item(0), nullptr);
    list->Add(S("text"));
    EXPECT_EQ(RaisedClass([&] { list->Sort(); }), System::ArgumentException::GetClass()); // int vs string
    // The list holds five items by now: null, three numbers and the text.
    EXPECT_EQ(RaisedClass([&] { list->get_Item(10); }), System::ArgumentOutOfRangeException::GetClass());
    list->Add(New<Target>());
    // Six items less four leaves two. Only the count is checked, so the order left by the failed
    // sort does not matter.
    list->RemoveRange(0, 4);
    EXPECT_EQ(list->Count(), 2);
    auto objects = New<ArrayList>();
    objects->Add(New<Target>());
    objects->Add(New<Target>());
    // Two objects of a class without an ordering raise InvalidOperationException, while the mix of
    // int and string above raised ArgumentException.
    EXPECT_EQ(RaisedClass([&] { objects->Sort(); }), System::InvalidOperationException::GetClass());
}

TEST(AotrunQueueStack, OrderAndEmptyErrors)
{
    auto queue = New<Queue<int32_t>>();
    auto stack = New<Stack<String>>();
    for (int32_t i = 0; i < 10; ++i)
    {
        queue->Enqueue(i);
        // Dequeues at i = 0, 3, 6 and 9, which takes out 0, 1, 2 and 3 and leaves 4 to 9.
        if (i % 3 == 0)
            queue->Dequeue(); // the head moves, so the ring wraps while growing
        stack->Push(Format("{0}", i));
    }
    std::vector<int32_t> queued(queue->begin(), queue->end());
    EXPECT_EQ(queued, (std::vector<int32_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(queue->Peek(), 4);
    EXPECT_TRUE(queue->Contains(9));
    EXPECT_EQ(stack->Pop()->ToUtf8(), "9");
    EXPECT_EQ(stack->Peek()->ToUtf8(), "8");
    // ToArray lists the stack from the top down, so after the Pop index 0 holds "8".
    EXPECT_EQ(stack->ToArray()->At(0)->ToUtf8(), "8");
    EXPECT_TRUE(stack->Contains(S("0")));
    queue->Clear();
    stack->Clear();
    // On an empty queue or stack, taking an element raises instead of returning a default.
    EXPECT_EQ(RaisedClass([&] { queue->Dequeue(); }), System::InvalidOperationException::GetClass());
    EXPECT_EQ(RaisedClass([&] { stack->Pop(); }), System::InvalidOperationException::GetClass());
}

TEST(AotrunCollections, KeepWhatTheyHoldAliveAcrossCollections)
{
    constexpr int kCount = 300;
    std::vector<uint32_t> weak;
    const uint32_t holder = FillCollections(kCount, weak);
    // From here the strong handle is what keeps the list of collections, and through it the
    // objects, reachable.
    CollectAndFinalize();
    int alive = 0;
    for (uint32_t handle : weak)
        alive += aotrun_gchandle_get_target(handle) != nullptr ? 1 : 0;
    EXPECT_EQ(alive, kCount);

    // Reads through the collections as well, because live handles alone would not show that the
    // contents are still correct.
    ReadCollections(holder);

    // Once dropped, the objects can go: the collections were the only owners.
    aotrun_gchandle_free(holder);
    // Must come after the handle is freed and before the collection: pointers left in dead stack
    // slots could otherwise keep the objects alive.
    ClearStack();
    CollectAndFinalize();
    int reclaimed = 0;
    for (uint32_t handle : weak)
    {
        // The target is read before its handle is freed, since the handle cannot be used
        // afterwards.
        reclaimed += aotrun_gchandle_get_target(handle) == nullptr ? 1 : 0;
        aotrun_gchandle_free(handle);
    }
    // Passes from 151 reclaimed objects upward; the test does not demand all 300.
    EXPECT_GT(reclaimed, kCount / 2);
}

TEST(AotrunCollections, EnumerateThroughIEnumerable)
{
    auto walk = [](System::Object* collection) {
        std::string text;
        System::Collections::IEnumerator* items = Cast<System::Collections::IEnumerable>(collection)->GetEnumerator();
        // The enumerator starts before the first item, so MoveNext must succeed before get_Current
        // is read.
        while (items->MoveNext())
            text += TextOf(items->get_Current())->ToUtf8() + " ";
        return text;
    };
    auto numbers = New<List<int32_t>>();
    for (int32_t i : {3, 1, 2})
        numbers->Add(i);
    EXPECT_EQ(walk(numbers), "3 1 2 ");
    auto list = New<ArrayList>();
    list->Add(S("a"));
    list->Add(nullptr);
    // A null item contributes empty text and its separator, hence the two spaces.
    EXPECT_EQ(walk(list), "a  ");
    auto queue = New<Queue<String>>();
    queue->Enqueue(S("q1"));
    queue->Enqueue(S("q2"));
    EXPECT_EQ(walk(queue), "q1 q2 ");
    auto stack = New<Stack<int32_t>>();
    stack->Push(1);
    stack->Push(2);
    // A stack enumerates from the top, the reverse of the order of pushing.
    EXPECT_EQ(walk(stack), "2 1 ");
    auto table = New<Hashtable>();
    table->set_Item(S("k"), BoxValue(1));
    System::Collections::IEnumerator* entries = Cast<System::Collections::IEnumerable>(table)->GetEnumerator();
    ASSERT_TRUE(entries->MoveNext());
    // Through the untyped interface a Hashtable yields boxed DictionaryEntry values, so the entry
    // is unboxed to reach its key.
    EXPECT_EQ(Unbox<System::Collections::DictionaryEntry>(entries->get_Current()).Key->ToString()->ToUtf8(), "k");
    EXPECT_FALSE(entries->MoveNext());

    System::Collections::IEnumerator* changing = Cast<System::Collections::IEnumerable>(numbers)->GetEnumerator();
    // This step has to succeed first, so that the exception below can be put down to the Add and
    // not to a bad enumerator.
    ASSERT_TRUE(changing->MoveNext());
    numbers->Add(9);
    EXPECT_EQ(RaisedClass([&] { changing->MoveNext(); }), System::InvalidOperationException::GetClass());
}
