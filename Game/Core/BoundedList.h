#pragma once
// Game.BoundedList<T>: an ordered list of T with a fixed upper bound on its
// length, kept for typed records that arrive as raw entries. CreateItem turns
// a raw entry into an item (the base makes none: null, after a debug line);
// GetLabel gives an item's label for IndexOf (the base: ""). Sorting uses
// T's default order (IComparable), and AddRange always sorts once at its
// end. Refusals (a full list, an index outside it) return false and leave
// the list as it was; GetItem raises ArgumentOutOfRangeException outside
// 0..count-1. Log lines are written in development builds only.
//
// Thread: main thread only.

#include "Game/Core/DevelopmentLog.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

#include <cstdint>
#include <limits>

namespace Game
{
using namespace Aotrun;

template<class T>
class BoundedList : public System::Object
{
    KELTO_GENERIC_CLASS(BoundedList, System::Object)

public:
    using Entries = Array<System::Object>;

    static RtClass* RtRegister()
    {
        return RegisterGenericInstance<BoundedList>(GenericDefinition("Assembly-CSharp", "Game", "BoundedList`1"),
                                                    {ClassOf<T>()});
    }
    static void RtDescribe(ClassBuilder<BoundedList>&) {}

    // The log texts (each followed by the value the header names).
    static constexpr const char* kAddedText = ": added, count ";
    static constexpr const char* kFullText = ": full at capacity ";
    static constexpr const char* kRemovedText = ": removed, count ";
    static constexpr const char* kRemoveRefusedText = ": nothing to remove at index ";
    static constexpr const char* kBaseCreateText = "BoundedList: the base list makes no item from an entry";
    static constexpr const char* kSearchText = "BoundedList: looking for label ";
    static constexpr const char* kFoundText = "BoundedList: found at index ";

    KELTO_FIELD(public, Ref<System::Collections::Generic::List<T>>, items);
    // The most entries the list accepts: the largest int unless the
    // constructor was given a positive number.
    KELTO_FIELD(public, int32_t, capacity);

    KELTO_CTOR(public, (int32_t maxCount))
    {
        capacity = std::numeric_limits<int32_t>::max();
        if (maxCount > 0)
            capacity = maxCount;
        items = New<System::Collections::Generic::List<T>>();
    }

    // Adds each entry in order until one is refused; sorts once at the end
    // either way. True when every entry was added.
    KELTO_METHOD(public, bool, AddRange, (Ref<Entries> entries, bool sort))
    {
        const int32_t length = entries->Length();
        for (int32_t i = 0; i < length; ++i)
        {
            if (!AddEntry(entries[i], sort))
            {
                items->Sort();
                return false;
            }
        }
        items->Sort();
        return true;
    }
    // Appends the item CreateItem makes of entry (null included); a full
    // list converts nothing.
    KELTO_METHOD(public, bool, AddEntry, (Ref<System::Object> entry, bool sort))
    {
        if (!HasRoom())
            return false;
        Append(CreateItem(entry), sort);
        return true;
    }
    KELTO_METHOD(public, bool, Add, (Ref<T> item, bool sort))
    {
        if (!HasRoom())
            return false;
        Append(item, sort);
        return true;
    }
    KELTO_METHOD(public, bool, RemoveAt, (int32_t index, bool sort))
    {
        const int32_t count = items->Count();
        if (count > 0 && index >= 0 && index < count)
        {
            items->RemoveAt(index);
            if (sort)
                items->Sort();
            LogInDevelopment(ToString() + String::New(kRemovedText) + items->Count());
            return true;
        }
        LogInDevelopment(ToString() + String::New(kRemoveRefusedText) + index);
        return false;
    }
    KELTO_METHOD(public, Ref<T>, GetItem, (int32_t index)) { return items->get_Item(index); }
    KELTO_METHOD(public_virtual, Ref<T>, CreateItem, (Ref<System::Object> entry))
    {
        (void)entry;
        LogInDevelopment(String::New(kBaseCreateText));
        return nullptr;
    }
    // The first index whose label equals label (two nulls are equal), or -1.
    KELTO_METHOD(public, int32_t, IndexOf, (Ref<System::String> label))
    {
        LogInDevelopment(String::New(kSearchText) + label);
        for (int32_t i = 0; i < items->Count(); ++i)
        {
            if (System::String::Equals(GetLabel(i).Get(), label.Get()))
            {
                LogInDevelopment(String::New(kFoundText) + i);
                return i;
            }
        }
        return -1;
    }
    KELTO_METHOD(public_virtual, Ref<System::String>, GetLabel, (int32_t index))
    {
        (void)index;
        return System::String::Empty();
    }

protected:
    using String = System::String;

private:
    bool HasRoom()
    {
        if (items->Count() < capacity)
            return true;
        LogInDevelopment(ToString() + String::New(kFullText) + capacity);
        return false;
    }
    void Append(Ref<T> item, bool sort)
    {
        items->Add(item);
        if (sort)
            items->Sort();
        LogInDevelopment(ToString() + String::New(kAddedText) + items->Count());
    }
};
} // namespace Game
