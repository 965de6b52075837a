// KeltoEngine.ControlStateCache: one state object per control ID and exact
// class; another class replaces it; classes without a parameterless
// constructor raise and store nothing.
#include "ScriptingApi/IMGUI/ControlStateCache.h"

#include "ScriptingApi/Tests/ApiServicesScope.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Type.h"

#include <gtest/gtest.h>

using namespace Aotrun;
using ApiTest::RaisedBy;
using KeltoEngine::ControlStateCache;

namespace CacheStateTest
{
// The constructor sets cursor to 3, a value that zeroed memory would not show, so a test can tell
// that the cache really ran it.
class TextState : public System::Object
{
    KELTO_MANAGED_CLASS(TextState, System::Object)
    KELTO_FIELD(public, int32_t, cursor);
    void ctor() { cursor = 3; }
};
// Adds nothing to its base, so the cache can tell the two apart only by their class.
class RichTextState : public TextState
{
    KELTO_MANAGED_CLASS(RichTextState, TextState)
};
// Its one declared constructor takes an argument, which leaves the cache nothing to call when it
// needs an object.
class NeedsArgument : public System::Object
{
    KELTO_MANAGED_CLASS(NeedsArgument, System::Object)
    KELTO_CTOR(public, (int32_t value)) { (void)value; }
};
} // namespace CacheStateTest

KELTO_REGISTER_CLASS(CacheStateTest::TextState, "Assembly-CSharp", "CacheStateTests", "TextState") {}
KELTO_REGISTER_CLASS(CacheStateTest::RichTextState, "Assembly-CSharp", "CacheStateTests", "RichTextState") {}
KELTO_REGISTER_CLASS(CacheStateTest::NeedsArgument, "Assembly-CSharp", "CacheStateTests", "NeedsArgument") {}

namespace
{
using namespace CacheStateTest;

Ref<System::Type> TypeOf(RtClass* klass) { return System::Type::FromClass(klass); }

// Control IDs far from other tests' so repeated runs meet only their own.
constexpr int32_t kFirstID = 910001;
} // namespace

// Goes through one slot in order: create, find again, replace by the derived class, replace by the
// base class. Each step depends on what the step before left stored.
TEST(ControlStateCache, SameClassSameObjectOtherClassReplaces)
{
    const Ref<System::Type> text = TypeOf(TextState::GetClass());
    const Ref<System::Type> rich = TypeOf(RichTextState::GetClass());
    const Ref<System::Object> first = ControlStateCache::GetOrCreate(text, kFirstID);
    ASSERT_TRUE(first);
    EXPECT_EQ(Cast<TextState>(first)->cursor, 3) << "made with its parameterless constructor";
    EXPECT_EQ(ControlStateCache::GetOrCreate(text, kFirstID).Get(), first.Get());
    // The neighbouring ID gets an object of its own, although the class is the same.
    EXPECT_NE(ControlStateCache::GetOrCreate(text, kFirstID + 1).Get(), first.Get());

    const Ref<System::Object> derived = ControlStateCache::GetOrCreate(rich, kFirstID);
    EXPECT_NE(derived.Get(), first.Get()) << "a derived class does not count as the stored one";
    EXPECT_EQ(derived->GetRtClass(), RichTextState::GetClass());
    // The slot holds one object and not one for each class, so asking for the base class again
    // does not bring the first object back. Since first is still referenced here, its address
    // cannot have been given to the new object.
    const Ref<System::Object> again = ControlStateCache::GetOrCreate(text, kFirstID);
    EXPECT_NE(again.Get(), first.Get()) << "a fresh object replaced the derived one";
    EXPECT_EQ(again->GetRtClass(), TextState::GetClass());
}

TEST(ControlStateCache, ClassesWithoutParameterlessConstructorRaise)
{
    // Set apart from the IDs 910001 and 910002 that the test above fills.
    const int32_t id = kFirstID + 10;
    // An object is stored beforehand so that the failed request has something it could wrongly
    // replace; the last lookup must still find this one.
    const Ref<System::Object> kept = ControlStateCache::GetOrCreate(TypeOf(TextState::GetClass()), id);
    EXPECT_EQ(RaisedBy([&] { ControlStateCache::GetOrCreate(TypeOf(NeedsArgument::GetClass()), id); }),
              "System.MissingMethodException: No parameterless constructor defined for this object.");
    EXPECT_EQ(ControlStateCache::GetOrCreate(TypeOf(TextState::GetClass()), id).Get(), kept.Get())
        << "nothing was stored";
    // A null type has to raise as well, but the test leaves open which error it is.
    EXPECT_NE(RaisedBy([] { ControlStateCache::GetOrCreate(Ref<System::Type>(), 1); }), "");
}
