// Events in a script's stored fields: written and read by the script-field
// transfer the data builder and the loader run.
#include "ScriptingApi/Events/Tests/EventTestClasses.h"

#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptSerialization/ScriptFieldTransfer.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace EventTest;
using KeltoEngine::ListenerCallState;
using KeltoEngine::PersistentListener;
using KeltoEngine::PersistentListenerMode;
using Aotrun::operator""_s;

namespace
{
// Returns the holder's stored form as one contiguous buffer, so that two writes can be compared
// byte for byte.
std::vector<uint8_t> WriteHolder(EventHolder* holder)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer transfer(writer, 0);
    TransferScriptInstance(transfer, holder, EventHolder::GetClass(), nullptr);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // The writer keeps its data in fixed-size blocks; the last one may be partly filled, so the
    // copy is cut to the bytes that remain.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + i, writer.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - i));
    return bytes;
}

// Takes the bytes by value because the buffer is padded below; the caller's copy keeps its length
// for later comparison. Returns false when the reader reports an error.
bool ReadHolder(EventHolder* holder, std::vector<uint8_t> bytes)
{
    const size_t size = bytes.size();
    // Adds 1 to 4 bytes: a size of 5 becomes 8, and 8 becomes 12. Even an empty input gets 4
    // bytes, so there is a real block to point at.
    bytes.resize((size + 4) & ~size_t(3)); // one block, a multiple of 4 bytes
    uint8_t* block = bytes.data();
    // The source is given the address of the local block pointer, so both that pointer and the
    // buffer have to stay alive until reading ends.
    MemoryCacherReadBlocks source(&block, size, bytes.size());
    StreamReadTransfer transfer(0);
    // The range ends at the unpadded size, which keeps the padding out of the data to be read.
    transfer.GetCachedReader().InitRead(source, 0, size);
    TransferScriptInstance(transfer, holder, EventHolder::GetClass(), nullptr);
    const bool error = transfer.GetCachedReader().HasError();
    transfer.GetCachedReader().End();
    return !error;
}

// Leaves the stored arguments as constructed; a test whose mode needs one sets it through
// get_arguments.
Ref<PersistentListener> StoredListener(Ref<KeltoEngine::Object> target, Ref<System::String> method,
                                       PersistentListenerMode mode)
{
    Ref<PersistentListener> stored = New<PersistentListener>();
    stored->Set(target, method, mode, ListenerCallState::RuntimeOnly);
    return stored;
}

class EventTransferTest : public ObjectApiTest
{
};
} // namespace

// Writes one holder, reads the bytes into a second holder that already has built calls, then
// checks the calls made, the fields read and a second write.
TEST_F(EventTransferTest, StoredListenersRoundTripAndAreCalledAfterReading)
{
    Ref<Listener> listener = AddScript<Listener>(MakeObject("Listener"));
    // Scripts are made without their constructors here: run them as the
    // engine does when it creates an instance.
    auto makeHolder = [&](const char* name) {
        Ref<EventHolder> made = AddScript<EventHolder>(MakeObject(name));
        Aotrun::RunDefaultConstructors(made.Get());
        return made;
    };
    Ref<EventHolder> holder = makeHolder("Holder");
    Ref<PersistentListener> withFloat = StoredListener(listener, "TakeFloat"_s, PersistentListenerMode::Float);
    // Float mode passes only 0.75, but the other slots get distinct values too, so the checks
    // after reading also cover arguments that the mode does not use.
    withFloat->get_arguments()->Set(listener, "EventTests.Listener, Assembly-CSharp"_s, -3, 0.75f, "odd"_s, true);
    holder->changed->GetPersistentListeners()->GetListeners()->Add(
        StoredListener(listener, "TakeFloat"_s, PersistentListenerMode::EventDefined));
    holder->changed->GetPersistentListeners()->GetListeners()->Add(withFloat);
    holder->clicked->GetPersistentListeners()->GetListeners()->Add(
        StoredListener(listener, "TakeObject"_s, PersistentListenerMode::Object));
    // With no type name stored, the look-up falls back to the method taking an engine object, and
    // the listener itself is the argument.
    holder->clicked->GetPersistentListeners()->GetListeners()->get_Item(0)->get_arguments()->Set(listener, nullptr, 0, 0,
                                                                                             nullptr, false);
    const std::vector<uint8_t> bytes = WriteHolder(holder.Get());

    // Read into a holder whose events were already invoked: reading makes
    // them build their calls again, from what was read.
    Ref<EventHolder> copy = makeHolder("Copy");
    // This listener must vanish on reading: if the list were kept or appended to, "Ping" would
    // show up in the log checked below.
    copy->changed->GetPersistentListeners()->GetListeners()->Add(
        StoredListener(listener, "Ping"_s, PersistentListenerMode::Void));
    // Builds the calls and clears the dirty flag. Without this pass the copy would build on its
    // first Invoke anyway, and the test would not show that reading forces a rebuild.
    copy->changed->Invoke(1.0f);
    ASSERT_TRUE(ReadHolder(copy.Get(), bytes));
    // Drops the "Ping" logged by the pass before the read.
    EventLog().clear();
    copy->changed->Invoke(1.5f);
    copy->clicked->Invoke();
    // The first entry carries the 1.5 passed to Invoke and the second the stored 0.75, which also
    // proves that the stored order survived.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"TakeFloat 1.5", "TakeFloat 0.75", "TakeObject Listener"}));
    Ref<PersistentListener> read = copy->changed->GetPersistentListeners()->GetListeners()->get_Item(1);
    // The listener stays in memory throughout, so the reference read back must lead to the very
    // same object.
    EXPECT_EQ(read->get_target().Get(), listener.Get());
    EXPECT_EQ(read->get_arguments()->get_intArgument(), -3);
    EXPECT_TRUE(read->get_arguments()->get_objectArgumentTypeName() == "EventTests.Listener, Assembly-CSharp"_s);
    EXPECT_EQ(read->get_callState(), ListenerCallState::RuntimeOnly);

    // Written again from what was read: the same bytes.
    EXPECT_EQ(WriteHolder(copy.Get()), bytes);
}

TEST_F(EventTransferTest, AnEventRoundTripsThroughTheDataBuilder)
{
    // A behaviour whose event calls a method of the behaviour itself with a
    // stored int, written into a level by the data builder, then loaded.
    std::vector<uint8_t> written;
    // Declared outside the inner block because the load further down still reads from this folder.
    TestDataFolder data;
    int32_t originalID = 0;
    {
        ScriptAsset* script = CreateScriptAssetForClass(EventHolder::GetClass());
        ASSERT_NE(script, nullptr);
        Kelto::GameObject& owner = MakeObject("Button");
        auto* behaviour = static_cast<::ScriptBehaviour*>(AddScriptComponent(owner, nullptr));
        ASSERT_NE(behaviour, nullptr);
        originalID = behaviour->GetInstanceID();
        behaviour->SetScriptClass(EventHolder::GetClass());
        Ref<EventHolder> holder(static_cast<EventHolder*>(GetOrCreateScriptingWrapper(behaviour)));
        ASSERT_TRUE(holder);
        // The constructor makes the clicked event; without it there would be no event to add the
        // listener to.
        Aotrun::RunDefaultConstructors(holder.Get());
        // The target is the holder itself, so the file contains a reference from the behaviour to
        // itself.
        Ref<PersistentListener> poke = StoredListener(holder, "Poke"_s, PersistentListenerMode::Int);
        poke->get_arguments()->Set(nullptr, nullptr, 5, 0, nullptr, false);
        holder->clicked->GetPersistentListeners()->GetListeners()->Add(poke);

        DataBuilder builder;
        ASSERT_TRUE(builder.AddFile("level0"));
        // The script asset goes into the same file as the behaviour, under identifier 1; the
        // behaviour gets 2, the identifier passed to Load below.
        ASSERT_EQ(builder.AddObject("level0", *script, 1), 1);
        ASSERT_EQ(builder.AddObject("level0", *behaviour, 2), 2);
        ASSERT_TRUE(builder.BuildFile("level0", written)) << builder.GetError();
        ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
    }

    auto* loaded = data.Load<::ScriptBehaviour>("level0", 2);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->GetInstanceID(), originalID); // read from the file, not the one in memory
    Ref<EventHolder> read(static_cast<EventHolder*>(GetOrCreateScriptingWrapper(loaded)));
    ASSERT_TRUE(read);
    EventLog().clear();
    read->clicked->Invoke();
    // The 5 comes from the stored int argument. The name is asked of the loaded object and not
    // written as "Button", since the game object was not added to the file.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"Poke 5 " + read->get_name()->ToUtf8()}));
    // The self-reference must lead to the loaded instance; ending at the original holder would
    // mean the call acts on the wrong object.
    EXPECT_EQ(read->clicked->GetPersistentListeners()->GetListeners()->get_Item(0)->get_target().Get(), read.Get());
}
