// Object header and the three managed layouts, strings, arrays, boxing,
// references and types.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace AotTest;

TEST(AotrunLayout, WrapperStringAndArrayOffsets)
{
    EngineThing* thing = New<EngineThing>();
    aotrun_object_set_instance_id(thing, -77);
    aotrun_object_set_cached_ptr(thing, &thing);
    EXPECT_EQ(thing->m_InstanceID, -77);
    EXPECT_EQ(thing->m_CachedPtr, static_cast<void*>(&thing));
    EXPECT_EQ(reinterpret_cast<char*>(&thing->m_InstanceID) - reinterpret_cast<char*>(thing), 16);
    EXPECT_EQ(reinterpret_cast<char*>(&thing->m_CachedPtr) - reinterpret_cast<char*>(thing), 24);
    EXPECT_EQ(aotrun_object_get_class(thing), EngineThing::GetClass());

    System::String* text = System::String::New("abc");
    int32_t length;
    std::memcpy(&length, reinterpret_cast<char*>(text) + 16, 4);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(reinterpret_cast<const char*>(text->Chars()) - reinterpret_cast<char*>(text), 20);
    EXPECT_EQ(text->Chars()[3], 0); // terminated

    auto* numbers = Array<int32_t>::New(5);
    numbers->At(4) = 9;
    void* bounds;
    uintptr_t count;
    std::memcpy(&bounds, reinterpret_cast<char*>(numbers) + 16, 8);
    std::memcpy(&count, reinterpret_cast<char*>(numbers) + 24, 8);
    EXPECT_EQ(bounds, nullptr);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(aotrun_array_addr(numbers, 4, 4), &numbers->At(4));
    EXPECT_EQ(reinterpret_cast<char*>(numbers->Data()) - reinterpret_cast<char*>(numbers), 32);
}
