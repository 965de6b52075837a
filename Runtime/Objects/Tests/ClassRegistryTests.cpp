/*
 * Tests the class registry in two settings. One fixture registers every row of the class table
 * without factories and compares derivation and name queries with the table itself; the other uses
 * the ordinary object model set-up to check which classes get registered, how duplicates are
 * treated and when class hooks run. Registration only records a class: RegisterAllClasses has to
 * follow before derivation queries know about it. Hooks report through one shared trace string,
 * which the tests clear before use.
 */
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassListRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/Tests/ObjectTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Registers a table row the way register functions do: base first.
void RegisterTableClass(int32_t classID)
{
    // Ends the recursion at a base that is present already, and lets the caller loop over the
    // table in any order although bases pull themselves in early.
    if (FindClassInfo(classID))
        return;
    const ClassTableEntry* entry = FindClassTableEntry(classID);
    ASSERT_NE(entry, nullptr);
    // A class registered before its base would be left without a base pointer. For EditorExtension
    // this call enters Object first.
    if (entry->baseClassID != ClassID::NoClass)
        RegisterTableClass(entry->baseClassID);
    // Size 0 and no factory: these entries serve derivation and name queries, not the creation of
    // objects. Any kind other than Concrete counts as abstract.
    RegisterClass(entry->classID, entry->baseClassID, entry->name, 0, nullptr, entry->kind != ClassKind::Concrete);
}

// Every class of the table registered, as a build with every area would.
class WholeClassTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectStaticInitialize();
        for (const ClassTableEntry& entry : kClassTable)
            RegisterTableClass(entry.classID);
        // Builds the derivation data from the complete set, so it has to come after the loop.
        RegisterAllClasses();
    }
    void TearDown() override
    {
        RunClassCleanupHooks();
        ObjectStaticCleanup();
    }
};

// Walks the base links of the table one by one, which gives an answer independent of the
// derivation matrix. The comparison comes before the step, so a class counts as its own ancestor,
// as it does in IsDerivedFrom.
bool ListedAncestry(int32_t derived, int32_t base)
{
    for (int32_t id = derived; id != ClassID::NoClass; id = GetListedBaseClassID(id))
    {
        if (id == base)
            return true;
    }
    return false;
}

std::string s_HookTrace;
} // namespace

TEST_F(WholeClassTable, DerivationMatrixMatchesTheTableForEveryPair)
{
    // The count is the highest registered ID plus one, not the number of classes: 136 rows with
    // IDs up to 240 give 241. The loops below compare 136 * 136 = 18496 pairs.
    EXPECT_EQ(GetDerivationClassCount(), 241);
    EXPECT_EQ(kClassTableSize, 136);
    for (const ClassTableEntry& derived : kClassTable)
    {
        EXPECT_TRUE(IsClassInRegisteredSet(derived.classID));
        for (const ClassTableEntry& base : kClassTable)
        {
            EXPECT_EQ(IsDerivedFrom(derived.classID, base.classID), ListedAncestry(derived.classID, base.classID))
                << derived.name << " / " << base.name;
        }
    }
    EXPECT_FALSE(IsClassInRegisteredSet(7));
}

TEST_F(WholeClassTable, AnswersDerivationQueries)
{
    EXPECT_TRUE(IsDerivedFrom(ClassID::BoxCollider, ClassID::Component));
    EXPECT_FALSE(IsDerivedFrom(ClassID::Component, ClassID::BoxCollider));
    EXPECT_TRUE(IsDerivedFrom(ClassID::RectTransform, ClassID::Transform));
    EXPECT_TRUE(IsDerivedFrom(ClassID::Cubemap, ClassID::NamedObject));
    EXPECT_FALSE(IsDerivedFrom(ClassID::GameObject, ClassID::Component));
    // IDs outside the matrix answer false rather than read past it.
    EXPECT_FALSE(IsDerivedFrom(-1, 0));
    EXPECT_FALSE(IsDerivedFrom(0, 239));
    EXPECT_FALSE(IsDerivedFrom(5000, 0));
    // Unused IDs have no bits.
    EXPECT_FALSE(IsDerivedFrom(7, 7));

    std::vector<int32_t> behaviours;
    // With true, abstract classes are left out. Behaviour derives from itself but is abstract, so
    // it is missing here and appears, in front, only in the second query with false.
    FindAllDerivedClasses(ClassID::Behaviour, behaviours, true);
    EXPECT_EQ(std::count(behaviours.begin(), behaviours.end(), ClassID::Behaviour), 0);
    EXPECT_EQ(std::count(behaviours.begin(), behaviours.end(), ClassID::Camera), 1);
    EXPECT_EQ(std::count(behaviours.begin(), behaviours.end(), ClassID::ScriptBehaviour), 1);
    EXPECT_TRUE(std::is_sorted(behaviours.begin(), behaviours.end()));
    std::vector<int32_t> withAbstract;
    FindAllDerivedClasses(ClassID::Behaviour, withAbstract, false);
    EXPECT_EQ(withAbstract.front(), ClassID::Behaviour);

    EXPECT_EQ(GetSuperClassID(ClassID::Transform), ClassID::Component);
    EXPECT_EQ(GetSuperClassID(ClassID::EditorExtension), ClassID::Object);
    EXPECT_EQ(GetSuperClassID(ClassID::Object), 0);
}

TEST_F(WholeClassTable, NameLookupsAreExactAndCaseSensitive)
{
    EXPECT_EQ(Object::StringToClassID("GameObject"), 1);
    EXPECT_EQ(Object::StringToClassID("gameobject"), -1);
    EXPECT_EQ(Object::CStringToClassID("BoxCollider"), 65);
    // A prefix of a registered name does not match; a null C string is answered with -1 like an
    // unknown name.
    EXPECT_EQ(Object::CStringToClassID("Box"), -1);
    EXPECT_EQ(Object::CStringToClassID(nullptr), -1);
    EXPECT_EQ(Object::ClassIDToString(7), "");
    EXPECT_EQ(Object::ClassIDToString(235), "WheelJoint2D");
    EXPECT_TRUE(FindClassInfo(ClassID::Behaviour)->isAbstract);
    EXPECT_FALSE(FindClassInfo(ClassID::Component)->isAbstract);
}

TEST_F(WholeClassTable, ClassWithUnregisteredBaseIsItsOwnOnlyAncestor)
{
    // Base 299 is not registered, so the base pointer stays null and the ancestry ends at 300
    // itself. The new highest ID enlarges the matrix from 241 to 300 + 1 = 301.
    RegisterClass(300, 299, "Orphan", 8, nullptr, false);
    RegisterAllClasses();
    EXPECT_EQ(FindClassInfo(300)->base, nullptr);
    EXPECT_TRUE(IsDerivedFrom(300, 300));
    EXPECT_FALSE(IsDerivedFrom(300, ClassID::Object));
    EXPECT_EQ(GetDerivationClassCount(), 301);
    // A second registration of an ID is ignored.
    RegisterClass(300, 0, "Other", 8, nullptr, true);
    // The first registration wins completely: the ID keeps its name, and the refused name does not
    // enter the name lookup either.
    EXPECT_EQ(Object::ClassIDToString(300), "Orphan");
    EXPECT_EQ(Object::StringToClassID("Other"), -1);
}

using ClassLists = ObjectModelTest;

TEST_F(ClassLists, ObjectsListRegistersTheRootAndEditorExtensionOnly)
{
    // The root is abstract and therefore has no factory, while EditorExtension is concrete and can
    // be produced.
    const ClassInfo* root = FindClassInfo(ClassID::Object);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Object");
    EXPECT_TRUE(root->isAbstract);
    EXPECT_EQ(root->factory, nullptr);
    EXPECT_EQ(root->base, nullptr);

    const ClassInfo* extension = FindClassInfo(ClassID::EditorExtension);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->base, root);
    EXPECT_FALSE(extension->isAbstract);
    EXPECT_NE(extension->factory, nullptr);

    // Rows still pending have no code and stay unregistered.
    EXPECT_EQ(FindClassInfo(ClassID::Camera), nullptr);
    EXPECT_EQ(Object::StringToClassID("Rigidbody2D"), -1);
}

TEST_F(ClassLists, ListsSkipRegisteredClassesSilently)
{
    // Starts after the fixture's own set-up, so only output of the two repeated registrations is
    // counted.
    ConsoleCapture capture;
    RegisterObjectsClasses(); // a second list naming the same classes
    RegisterAllClasses();
    EXPECT_EQ(capture.WriteCount(), 0u);
    EXPECT_NE(FindClassInfo(ClassID::EditorExtension), nullptr);
}

namespace
{
void InitFirst() { s_HookTrace += "first;"; }
void InitSecond() { s_HookTrace += "second;"; }
void InitLow() { s_HookTrace += "low;"; }
void PostLow() { s_HookTrace += "post;"; }
void CleanLow() { s_HookTrace += "clean-low;"; }
void CleanHigh() { s_HookTrace += "clean-high;"; }
void NoRegistration() {}
} // namespace

TEST_F(ClassLists, DuplicateCallbacksLogOnceAndTheSecondSetWins)
{
    ConsoleCapture capture;
    s_HookTrace.clear();
    RegisterClassCallbacks(ClassID::Camera, &NoRegistration, &InitFirst, nullptr, nullptr);
    // Replaces the whole first set after logging the error, so InitFirst is never called. This is
    // the reverse of RegisterClass, where the first entry stays.
    RegisterClassCallbacks(ClassID::Camera, &NoRegistration, &InitSecond, nullptr, nullptr);
    EXPECT_EQ(capture.Count("ClassID: 20 is already registered. ClassID's have to be unique"), 1);
    RunClassInitHooks();
    EXPECT_EQ(s_HookTrace, "second;");
}

TEST_F(ClassLists, HooksRunInAscendingClassIDOrder)
{
    s_HookTrace.clear();
    // Recorded in descending ID order on purpose; the trace shows Transform (4), Camera (20), then
    // Light. Null hooks are skipped.
    RegisterClassCallbacks(ClassID::Light, nullptr, &InitSecond, nullptr, &CleanHigh);
    RegisterClassCallbacks(ClassID::Camera, nullptr, &InitFirst, nullptr, nullptr);
    RegisterClassCallbacks(ClassID::Transform, nullptr, &InitLow, &PostLow, &CleanLow);
    RunClassInitHooks();
    // Post-init hooks form a pass of their own after all init hooks, which is why "post;" comes
    // last although Transform has the lowest ID.
    RunClassPostInitHooks();
    EXPECT_EQ(s_HookTrace, "low;first;second;post;");
    s_HookTrace.clear();
    // Clean-up also runs in ascending order, not in reverse of initialisation, and frees the
    // callback table.
    RunClassCleanupHooks();
    EXPECT_EQ(s_HookTrace, "clean-low;clean-high;");

    // The table was freed: recording again starts a new one without complaint.
    ConsoleCapture capture;
    RegisterClassCallbacks(ClassID::Light, nullptr, &InitSecond, nullptr, nullptr);
    EXPECT_EQ(capture.WriteCount(), 0u);
}

namespace
{
class HookedAsset : public TestAsset
{
    KELTO_DECLARE_OBJECT_WITH_ID(HookedAsset, TestAsset, 4092, false)
    HookedAsset(MemLabel label, ObjectCreationMode mode) : TestAsset(label, mode) {}
    static void InitializeClass() { s_HookTrace += "hooked-init;"; }
    static void CleanupClass() { s_HookTrace += "hooked-clean;"; }
};
KELTO_IMPLEMENT_OBJECT(HookedAsset)

// Declares no hooks: inherits HookedAsset's, which must not run for it.
class QuietAsset : public HookedAsset
{
    KELTO_DECLARE_OBJECT_WITH_ID(QuietAsset, HookedAsset, 4093, false)
    QuietAsset(MemLabel label, ObjectCreationMode mode) : HookedAsset(label, mode) {}
};
KELTO_IMPLEMENT_OBJECT(QuietAsset)
} // namespace

TEST_F(ClassLists, ListedClassesRecordOnlyTheirOwnHooksAndRegisterBasesFirst)
{
    s_HookTrace.clear();
    // The derived class is listed before its base on purpose. Its registration has to bring in
    // HookedAsset first, or the base pointer checked below would be null.
    RegisterListedClass<QuietAsset, 4093, ClassKind::Concrete>();
    RegisterListedClass<HookedAsset, 4092, ClassKind::Concrete>();
    RegisterAllClasses();
    RunClassInitHooks();
    // A single entry shows both that QuietAsset did not record the inherited hook and that
    // HookedAsset's ran once.
    EXPECT_EQ(s_HookTrace, "hooked-init;");
    EXPECT_EQ(FindClassInfo(4093)->base, FindClassInfo(4092));
    EXPECT_EQ(FindClassInfo(4093)->instanceSize, static_cast<int32_t>(sizeof(QuietAsset)));
    EXPECT_TRUE(IsDerivedFrom(4093, TestAsset::kClassID));

    Object* quiet = Object::Produce(4093, 0, kMemBaseObject, kRegisterNow);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->GetClassID(), 4093);
    EXPECT_EQ(quiet->GetClassName(), "QuietAsset");
}

TEST_F(ClassLists, ClassIDsComeFromTheOneTable)
{
    // The IDs are written as plain numbers so that a changed table row fails here instead of
    // shifting both sides of the comparison.
    EXPECT_EQ(ClassID::Transform, 4);
    EXPECT_EQ(ClassID::ScriptBehaviour, 114);
    EXPECT_EQ(ClassID::WheelJoint2D, 235);
    EXPECT_EQ(kClassCount, 241);
    EXPECT_EQ(EditorExtension::kClassID, 18);
    EXPECT_EQ(GetListedBaseClassID(ClassID::EditorExtension), ClassID::Object);
    EXPECT_EQ(FindClassTableEntry(7), nullptr);
    // BaseOnly is the kind that RegisterTableClass above turns into an abstract class.
    EXPECT_EQ(FindClassTableEntry(ClassID::GlobalGameManager)->kind, ClassKind::BaseOnly);
    EXPECT_STREQ(FindClassTableEntry(ClassID::EditorExtension)->owner, "Objects");
}
