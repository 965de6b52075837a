// The animator assets: the controller base with its user and dependency
// lists, the AnimatorController (file form, set bindings, refused
// constants), the override controller's rules, and the Avatar.
#include "Runtime/Animation/Tests/AnimationTestFixture.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Constants/AnimatorConstantTransfer.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/RenamedFields.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/GeneratedAnimator.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <string>
#include <vector>

// An object that uses controllers and avatars as an animator does: a node in
// their user lists, which it leaves when told of a change.
class AssetUser : public NamedObject
{
    // The class ID must differ from that of other registered classes, as the callbacks and both
    // message handlers are registered under it.
    KELTO_DECLARE_OBJECT_WITH_ID(AssetUser, NamedObject, 4091, false)

    AssetUser(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode), node(this) {}
    ~AssetUser() override = default;

    UserListNode node;
    int controllerChanges = 0;
    int avatarChanges = 0;
    // Tests clear this when the same user has to be told more than once without being added again.
    bool leaveWhenTold = true;
};
KELTO_IMPLEMENT_OBJECT(AssetUser)

namespace
{
using ClipList = RuntimeAnimatorController::ClipList;

// The cast holds because this handler is registered for AssetUser's class ID alone. Clearing the
// node here removes the user from the list while the sender is still going through it, so the
// sender must cope with that.
void ControllerChanged(Object* receiver, int32_t, MessageData&)
{
    auto& user = *static_cast<AssetUser*>(receiver);
    ++user.controllerChanges;
    if (user.leaveWhenTold)
        user.node.Clear();
}

void AvatarChanged(Object* receiver, int32_t, MessageData&)
{
    auto& user = *static_cast<AssetUser*>(receiver);
    ++user.avatarChanges;
    if (user.leaveWhenTold)
        user.node.Clear();
}

class AnimatorAssetTest : public ::testing::Test
{
protected:
    // The class is registered in the first callback and its handlers in the second. Each message
    // feeds its own counter, so a controller change cannot pass for an avatar change.
    void SetUp() override
    {
        StartAnimationEngine(
            [] { RegisterClassCallbacks(AssetUser::kClassID, &AssetUser::RegisterClass, nullptr, nullptr, nullptr); },
            [] {
                RegisterMessageHandler(AssetUser::kClassID, kOnDidModifyAnimatorController, &ControllerChanged, 0);
                RegisterMessageHandler(AssetUser::kClassID, kOnDidModifyAvatar, &AvatarChanged, 0);
            });
    }
    void TearDown() override { StopAnimationEngine(); }

    AnimationClip* Clip() { return NewAnimationObject<AnimationClip>(); }
    AssetUser* User() { return NewAnimationObject<AssetUser>(); }

    // The data builder's generic controller playing clips (two by default).
    AnimatorController* Generic(ClipList clips = {})
    {
        AnimatorController* controller = NewAnimationObject<AnimatorController>();
        std::string error;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns a pointer.
        EXPECT_TRUE(FillGeneratedController(*controller, "generic", error)) << error;
        // An empty list stands for the default, so this helper cannot make a controller without
        // clips. The two defaults are separate objects.
        if (clips.empty())
            clips = {PPtr<AnimationClip>(Clip()), PPtr<AnimationClip>(Clip())};
        // The list has to be in place before the controller is woken, because waking links it to
        // the clips' user lists.
        controller->GetClipList() = clips;
        controller->AwakeAfterLoad(kAwakePlain);
        return controller;
    }

    // Returned without being woken: filling the constant is enough for IsHuman, and tests that
    // need AwakeAfterLoad call it themselves.
    Avatar* Humanoid()
    {
        Avatar* avatar = NewAnimationObject<Avatar>();
        std::string error;
        EXPECT_TRUE(FillGeneratedAvatar(*avatar, "humanoid", error)) << error;
        return avatar;
    }

    // Write, read into a new object, write again: the two writes equal.
    template<class T>
    T* RoundTrip(T& object)
    {
        const Bytes first = WriteObject(object);
        T* copy = NewAnimationObject<T>();
        // The read must consume every byte. A shorter count would mean reader and writer disagree
        // on the layout even if the second write happened to match.
        EXPECT_EQ(ReadObject(*copy, first), first.size());
        // Woken before the second write, so anything that waking alters in the stored fields would
        // show as a difference.
        copy->AwakeAfterLoad(kAwakeLoadedOnDemand);
        EXPECT_EQ(WriteObject(*copy), first);
        return copy;
    }
};

// --- The controller base.

TEST_F(AnimatorAssetTest, ControllerBaseLinksUsersAndClips)
{
    // The base class cannot be instantiated by ID, so Produce answers null; controllers are made
    // through the derived classes.
    EXPECT_EQ(Object::Produce(ClassID::RuntimeAnimatorController, 0, kMemBaseObject, kRegisterNow), nullptr);

    AnimationClip* a = Clip();
    AnimationClip* b = Clip();
    AnimatorController* controller = Generic({PPtr<AnimationClip>(a), PPtr<AnimationClip>(a), PPtr<AnimationClip>(b)});
    // Built once on load: a listed twice is linked twice.
    EXPECT_EQ(a->GetUserList().GetSize(), 2u);
    EXPECT_EQ(b->GetUserList().GetSize(), 1u);
    controller->GetClipList() = {PPtr<AnimationClip>(b)};
    // Registering again replaces the links instead of adding to them: a falls from 2 to 0, and b
    // stays at 1 rather than rising to 2.
    controller->RegisterClipDependencies();
    EXPECT_EQ(a->GetUserList().GetSize(), 0u);
    EXPECT_EQ(b->GetUserList().GetSize(), 1u);
    // An ID missing from the name table gives an empty string, not an error.
    EXPECT_EQ(controller->StringFromID(12345u), "");
    EXPECT_EQ(controller->StringFromID(vorlix::NameID("Speed")), "Speed");

    // A clip's change reaches the controller's users.
    AssetUser* first = User();
    AssetUser* second = User();
    controller->GetUserList().AddUser(first->node);
    controller->GetUserList().AddUser(second->node);
    // One user stays and one leaves during the same notification, so both must be told even though
    // the list shrinks in the middle.
    first->leaveWhenTold = false;
    b->AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(first->controllerChanges, 1);
    EXPECT_EQ(second->controllerChanges, 1);
    EXPECT_FALSE(second->node.IsInList());
    // The second user left its list when it was told, so it has to join again to hear of the
    // destruction.
    controller->GetUserList().AddUser(second->node);

    // Destroyed: every user told and out of any list.
    first->leaveWhenTold = true;
    DestroySingleObject(controller);
    EXPECT_EQ(first->controllerChanges, 2);
    EXPECT_EQ(second->controllerChanges, 2);
    EXPECT_FALSE(first->node.IsInList());
    EXPECT_FALSE(second->node.IsInList());
    // The controller's own link to the clip goes with it, otherwise b would later notify a
    // destroyed object.
    EXPECT_EQ(b->GetUserList().GetSize(), 0u);
}

// --- AnimatorController.

TEST_F(AnimatorAssetTest, ControllerBuildsBindingsOnceAndAgainAfterARead)
{
    // Without a constant there is nothing to bind, so waking succeeds and both getters return
    // null.
    AnimatorController* empty = NewAnimationObject<AnimatorController>();
    empty->AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(empty->GetAsset(), nullptr);
    EXPECT_EQ(empty->GetAnimationSetBindings(), nullptr);

    AnimationClip* walk = Clip();
    AnimatorController* controller = Generic({PPtr<AnimationClip>(walk), PPtr<AnimationClip>(walk)});
    AnimationSetBindings* built = controller->GetAnimationSetBindings();
    ASSERT_NE(built, nullptr);
    controller->AwakeAfterLoad(kAwakePlain);
    // The same pointer shows that waking again keeps the built set, so holders of the set are not
    // left with a stale one.
    EXPECT_EQ(controller->GetAnimationSetBindings(), built);
    // Stored order, duplicates included.
    EXPECT_EQ(controller->GetAnimationClips(), (ClipList{PPtr<AnimationClip>(walk), PPtr<AnimationClip>(walk)}));

    // Read again while alive: users told, bindings dropped and rebuilt.
    AssetUser* user = User();
    controller->GetUserList().AddUser(user->node);
    // The bytes are written in full before the read begins, so the controller can be read over
    // from its own contents.
    ReadObject(*controller, WriteObject(*controller));
    // The user leaves its list on being told by the read, so the waking below cannot raise this
    // count.
    EXPECT_EQ(user->controllerChanges, 1);
    // Between the read and the waking there is no set at all: callers must not expect bindings
    // until AwakeAfterLoad has run.
    EXPECT_EQ(controller->GetAnimationSetBindings(), nullptr);
    controller->AwakeAfterLoad(kAwakeLoadedOnDemand);
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    // Both entries name the same clip and still count as two, so clip indices match positions in
    // the stored list.
    EXPECT_EQ(controller->GetAnimationSetBindings()->animationSet->m_ClipCount, 2u);
}

TEST_F(AnimatorAssetTest, ControllerFileForm)
{
    AnimatorController* controller = Generic();
    AnimatorController* copy = RoundTrip(*controller);
    // An assertion, because the checks below dereference the constant, and a refused read leaves
    // it null.
    ASSERT_NE(copy->GetAsset(), nullptr);
    EXPECT_EQ(copy->GetAsset()->m_LayerCount, 2u);
    EXPECT_EQ(copy->GetAsset()->m_StateMachineArray[0]->m_StateConstantCount, 2u);
    EXPECT_EQ(copy->StringFromID(vorlix::NameID("Move")), "Move");
    EXPECT_NE(copy->GetAnimationSetBindings(), nullptr);

    // The data node of "m_Blend1dData" carries the 2D record's type name.
    TypeTree tree;
    GenerateTypeTree(*controller, tree, 0);
    // A depth-first walk with an explicit stack. It holds pointers into the tree's child lists, so
    // the tree must not change until the search is over.
    std::vector<const TypeTree*> stack = {&tree};
    const TypeTree* blend1d = nullptr;
    while (!stack.empty() && blend1d == nullptr)
    {
        const TypeTree* node = stack.back();
        stack.pop_back();
        if (node->m_Name == "m_Blend1dData")
            blend1d = node;
        for (const TypeTree& child : node->m_Children)
            stack.push_back(&child);
    }
    ASSERT_NE(blend1d, nullptr);
    EXPECT_EQ(blend1d->m_Type, "OffsetPtr");
    ASSERT_EQ(blend1d->m_Children.size(), 1u);
    EXPECT_EQ(blend1d->m_Children.front().m_Type, "Blend2dDataConstant");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Controller.m_LayerArray") != nullptr, true);

    // Three bools: their count, three bytes and one byte of padding.
    vorlix::ValueArray values;
    // The value array refers to this local buffer, so it has to stay alive until the write below
    // is done.
    bool flags[3] = {true, false, true};
    values.m_BoolCount = 3;
    values.m_BoolValues.Set(flags);
    const Bytes bytes = WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { transfer.Transfer(values, "v"); });
    // The bool part takes 4 bytes of count, 3 of values and 1 of padding, making 8. Five more
    // words follow, 28 bytes in all.
    ASSERT_EQ(bytes.size(), 8u + 5 * 4u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8), (std::vector<uint8_t>{1, 0, 1, 0}));

    // A name table that repeats an ID keeps the first text.
    Bytes table = {2, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 'o', 'n', 'e', 0, 7, 0, 0, 0, 3, 0, 0, 0, 't', 'w', 'o', 0};
    // The stream holds two entries, both with ID 7 and three letters padded to four bytes: first
    // "one", then "two".
    AnimatorController::NameTable names;
    ReadTransferBytes(table.data(), table.size(), 0,
                      [&](StreamReadTransfer& transfer) { transfer.Transfer(names, "m_TOS"); });
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[7], "one");
}

TEST_F(AnimatorAssetTest, ControllerRefusesUnsoundConstants)
{
    struct Case
    {
        const char* what;
        void (*spoil)(vorlix::ControllerConstant& constant);
        size_t cut; // bytes cut from the end, 0 none
    };
    // Each row breaks one rule. The sample's first state machine has two states, so a default of 5
    // or a destination of 9 names none of them. The last row spoils nothing and relies on the cut
    // alone.
    const Case cases[] = {
        {"state arrays of one count stored with two",
         [](vorlix::ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_LeafInfoArray.Set(nullptr); },
         0},
        {"default state outside the states", [](vorlix::ControllerConstant& c) { c.m_StateMachineArray[0]->m_DefaultState = 5; }, 0},
        {"transition to no state",
         [](vorlix::ControllerConstant& c) {
             c.m_StateMachineArray[0]->m_StateConstantArray[1]->m_TransitionConstantArray[0]->m_DestinationState = 9;
         },
         0},
        {"layer on a missing state machine", [](vorlix::ControllerConstant& c) { c.m_LayerArray[1]->m_StateMachineIndex = 4; }, 0},
        {"cut short", [](vorlix::ControllerConstant&) {}, 60},
    };
    for (const Case& c : cases)
    {
        // A new source for each case, because spoiling edits the constant in place and would
        // otherwise pile up from row to row.
        AnimatorController* source = Generic();
        c.spoil(*source->GetConstantRecord());
        Bytes bytes = WriteObject(*source);
        bytes.resize(bytes.size() - c.cut);
        AnimatorController* read = NewAnimationObject<AnimatorController>();
        // Created inside the loop, just before the read, so the single message counted below
        // belongs to this case.
        ConsoleCapture console;
        ReadObject(*read, bytes);
        // Waking is where bindings would be built, so it is run before checking that a refused
        // controller has none.
        read->AwakeAfterLoad(kAwakeLoadedOnDemand);
        EXPECT_EQ(read->GetAsset(), nullptr) << c.what;
        EXPECT_EQ(read->GetAnimationSetBindings(), nullptr) << c.what;
        // Refusing also gives back the memory: no block of the partly read constant stays in the
        // controller's allocator.
        EXPECT_EQ(read->GetAllocator().GetBlockCount(), 0u) << c.what;
        EXPECT_EQ(console.Count("holds a controller that"), 1) << c.what << ": " << console.Text();
    }
}

// --- AnimatorOverrideController.

TEST_F(AnimatorAssetTest, OverrideControllerRules)
{
    AnimationClip *a = Clip(), *b = Clip(), *c = Clip(), *d = Clip();
    AnimatorController* base =
        Generic({PPtr<AnimationClip>(a), PPtr<AnimationClip>(b), PPtr<AnimationClip>(a)});
    AnimatorOverrideController* override = NewAnimationObject<AnimatorOverrideController>();
    override->SetController(base);
    // Two pairs for a: the first counts; b's override is null.
    override->GetClips() = {{PPtr<AnimationClip>(a), PPtr<AnimationClip>(c)},
                            {PPtr<AnimationClip>(a), PPtr<AnimationClip>(d)},
                            {PPtr<AnimationClip>(b), PPtr<AnimationClip>()}};
    override->AwakeAfterLoad(kAwakePlain);
    // The results follow the base's order a, b, a. Both entries for a become c, and b stands for
    // itself because its override is null.
    EXPECT_EQ(override->GetAnimationClips(),
              (ClipList{PPtr<AnimationClip>(c), PPtr<AnimationClip>(b), PPtr<AnimationClip>(c)}));
    // The dependency list differs from the playing list at b: it keeps the null override where the
    // other falls back to the original clip.
    EXPECT_EQ(override->GetDependencyClips(),
              (ClipList{PPtr<AnimationClip>(c), PPtr<AnimationClip>(), PPtr<AnimationClip>(c)}));
    EXPECT_EQ(override->GetAsset(), base->GetAsset());
    EXPECT_EQ(override->StringFromID(vorlix::NameID("Idle")), "Idle");

    AnimationSetBindings* first = override->GetAnimationSetBindings();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(override->GetAnimationSetBindings(), first);
    // Two links, because c appears twice in the dependency list.
    EXPECT_EQ(c->GetUserList().GetSize(), 2u); // linked through the built set's dependencies
    // A clip's change drops the set; the next request builds another.
    c->AwakeAfterLoad(kAwakePlain);
    EXPECT_FALSE(override->HasCachedSetBindings());
    EXPECT_NE(override->GetAnimationSetBindings(), nullptr);
    // So does the base controller's.
    base->NotifyUsers(kOnDidModifyAnimatorController);
    // The base's message reaches the override as one of the base's users, and the cached set is
    // dropped because it was built from the base's constant.
    EXPECT_FALSE(override->HasCachedSetBindings());
    override->GetAnimationSetBindings();
    RoundTrip(*override);

    // Without a base: nothing, and the pair list is emptied.
    override->SetController(nullptr);
    // Checked after a set was in use: taking the base away must not leave the old cached set
    // reachable.
    EXPECT_EQ(override->GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(override->GetClips().empty());
    EXPECT_TRUE(override->GetAnimationClips().empty());
    EXPECT_EQ(override->StringFromID(vorlix::NameID("Idle")), "");

    // Two overrides naming each other as bases end their walk.
    AnimatorOverrideController* other = NewAnimationObject<AnimatorOverrideController>();
    // The chain is now override, other, override and so on. Lookups that follow the base must
    // notice the loop and answer null or empty instead of recursing without end.
    override->SetController(other);
    other->SetController(override);
    EXPECT_EQ(override->GetAsset(), nullptr);
    EXPECT_TRUE(override->GetAnimationClips().empty());
    EXPECT_EQ(override->GetAnimationSetBindings(), nullptr);
}

// --- Avatar.

TEST_F(AnimatorAssetTest, AvatarDefaultsHumanAndConsistency)
{
    // Written before any read: a default constant, kept afterwards.
    Avatar* fresh = NewAnimationObject<Avatar>();
    EXPECT_EQ(fresh->GetAvatarConstant(), nullptr);
    EXPECT_FALSE(fresh->IsHuman());
    // Run for its side effect: writing an avatar that has no constant creates the default one,
    // which the getter returns from then on.
    WriteObject(*fresh);
    const vorlix::AvatarConstant* defaults = fresh->GetAvatarConstant();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->m_AvatarSkeleton->m_Count, 0u);
    EXPECT_EQ(defaults->m_RootMotionBoneIndex, -1);
    ASSERT_NE(defaults->m_Human.Get(), nullptr);
    EXPECT_EQ(defaults->m_Human->m_Scale, 1.0f);
    EXPECT_EQ(defaults->m_Human->m_HumanBoneIndex[0], -1);
    EXPECT_FALSE(fresh->IsHuman()); // a human record whose skeleton has no node

    Avatar* humanoid = Humanoid();
    EXPECT_TRUE(humanoid->IsHuman());
    EXPECT_EQ(humanoid->GetAvatarConstant()->m_AvatarSkeleton->m_Count, 25u);
    Avatar* copy = RoundTrip(*humanoid);
    EXPECT_TRUE(copy->IsHuman());

    // An index map of the right count stays, stale or not; a missing one is
    // rebuilt, a human node absent from the avatar mapping to −1.
    vorlix::AvatarConstant& constant = *humanoid->GetConstantRecord();
    // The value is wrong but within the 25 nodes, so the check has no reason to rebuild: it looks
    // at the count and not at whether entries match.
    constant.m_HumanSkeletonIndexArray.Get()[3] = 7;
    humanoid->CheckConsistency();
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray.Get()[3], 7);
    // A count of 0 makes the map look missing and so forces the rebuild.
    constant.m_HumanSkeletonIndexCount = 0;
    // Changes the ID of avatar node 3, so the human node that used to match it finds no partner
    // and maps to -1. Node 4 is untouched and still maps to 4.
    constant.m_AvatarSkeleton->m_ID.Get()[3] = 0xDEADu;
    humanoid->CheckConsistency();
    // Asserted first, since the lines below index the rebuilt array.
    ASSERT_EQ(constant.m_HumanSkeletonIndexCount, 25u);
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray.Get()[3], -1);
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray.Get()[4], 4);

    // Loading again tells every user again.
    AssetUser* user = User();
    // The user stays in the list, so the second loading can reach it too and the count becomes 2.
    user->leaveWhenTold = false;
    humanoid->GetUserList().AddUser(user->node);
    humanoid->AwakeAfterLoad(kAwakeLoadedOnDemand);
    humanoid->AwakeAfterLoad(kAwakeLoadedOnDemand);
    EXPECT_EQ(user->avatarChanges, 2);

    // Former field names of the constants, and the human name lists.
    for (const vorlix::RenamedField& field : vorlix::kRenamedFields)
    {
        const FormerNameSet* former = GetFormerFieldNames(field.typeName, field.newName);
        // An assertion, as the set is dereferenced on the next line. Each renamed field must
        // resolve from its type and new name back to the old one.
        ASSERT_NE(former, nullptr) << field.newName;
        EXPECT_EQ(former->count(field.oldName), 1u) << field.oldName;
    }
    ASSERT_EQ(GetHumanBoneNames().size(), 54u);
    // The entries from 24 to 53 are thirty, which fits two hands of five fingers with three bones
    // each. Checking both ends catches a shift anywhere in the range.
    EXPECT_EQ(GetHumanBoneNames()[24], "Left Thumb Proximal");
    EXPECT_EQ(GetHumanBoneNames()[53], "Right Little Distal");
    ASSERT_EQ(GetHumanMuscleNames().size(), 92u);
    EXPECT_EQ(GetHumanMuscleNames()[52], "Left Thumb 1 Stretched");
    EXPECT_EQ(GetHumanMuscleNames()[91], "Right Little 3 Stretched");
}

TEST_F(AnimatorAssetTest, AvatarRefusesUnsoundConstants)
{
    struct Case
    {
        const char* what;
        void (*spoil)(vorlix::AvatarConstant& constant);
        size_t cut;
    };
    // The sample has 25 nodes, numbered 0 to 24, so 25 is the first index outside. Parents must
    // come before their children, which a parent of 9 for node 1 breaks.
    const Case cases[] = {
        {"node and ID arrays of one count stored with two", [](vorlix::AvatarConstant& c) { c.m_AvatarSkeleton->m_ID.Set(nullptr); }, 0},
        {"parent after its child", [](vorlix::AvatarConstant& c) { c.m_AvatarSkeleton->m_Node.Get()[1].m_ParentId = 9; }, 0},
        {"root motion bone outside", [](vorlix::AvatarConstant& c) { c.m_RootMotionBoneIndex = 25; }, 0},
        {"human map entry outside", [](vorlix::AvatarConstant& c) { c.m_HumanSkeletonIndexArray.Get()[2] = 40; }, 0},
        {"human bone outside", [](vorlix::AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[5] = 99; }, 0},
        {"more names than nodes", [](vorlix::AvatarConstant& c) { c.m_SkeletonNameIDCount = 26; }, 0},
        {"cut short", [](vorlix::AvatarConstant&) {}, 40},
    };
    for (const Case& c : cases)
    {
        Avatar* source = Humanoid();
        c.spoil(*source->GetConstantRecord());
        Bytes bytes;
        // The row is recognised by its text, so the string here and the one in the table must be
        // changed together.
        if (std::strcmp(c.what, "more names than nodes") == 0)
        {
            // The writer only has 25 names: add one more in the stream.
            source->GetConstantRecord()->m_SkeletonNameIDCount = 25;
            // Room for 26 four-byte IDs, taken from the avatar's own allocator like the rest of
            // its constant.
            auto* names = static_cast<uint32_t*>(source->GetAllocator().Allocate(26 * 4, 4));
            std::memset(names, 0, 26 * 4);
            source->GetConstantRecord()->m_SkeletonNameIDArray.Set(names);
            // Raised only after the larger array is in place, because the writer reads as many
            // entries as the count says.
            source->GetConstantRecord()->m_SkeletonNameIDCount = 26;
        }
        bytes = WriteObject(*source);
        bytes.resize(bytes.size() - c.cut);
        Avatar* read = NewAnimationObject<Avatar>();
        ConsoleCapture console;
        // Unlike the controller case there is no waking afterwards: the read by itself must drop
        // an unsound avatar constant.
        ReadObject(*read, bytes);
        EXPECT_EQ(read->GetAvatarConstant(), nullptr) << c.what;
        EXPECT_FALSE(read->IsHuman()) << c.what;
        EXPECT_EQ(console.Count("holds an avatar constant that"), 1) << c.what << ": " << console.Text();
    }
}

// --- Files.

TEST_F(AnimatorAssetTest, AssetsWrittenByTheDataBuilderLoadThroughThePersistentManager)
{
    // The override (5) points at the controller (4), whose clips are Walk (1) and Run (2). Its
    // single pair replaces Run with Sprint (3).
    const std::string description = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
        { "id": 1, "class": "AnimationClip", "fields": { "m_Name": "Walk" } },
        { "id": 2, "class": "AnimationClip", "fields": { "m_Name": "Run" } },
        { "id": 3, "class": "AnimationClip", "fields": { "m_Name": "Sprint" } },
        { "id": 4, "class": "AnimatorController", "constant": "generic",
          "fields": { "m_Name": "Locomotion", "m_AnimationClips": [ { "id": 1 }, { "id": 2 } ] } },
        { "id": 5, "class": "AnimatorOverrideController",
          "fields": { "m_Name": "Faster", "m_Controller": { "id": 4 },
                      "m_Clips": [ { "m_OriginalClip": { "id": 2 }, "m_OverrideClip": { "id": 3 } } ] } },
        { "id": 6, "class": "Avatar", "constant": "humanoid", "fields": { "m_Name": "Soldier" } } ] } ] })";
    TestDataFolder folder;
    {
        // The builder lives only in this block, so the files are complete before anything is
        // loaded from them.
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    ConsoleCapture console;
    auto* controller = folder.Load<AnimatorController>("sharedassets0.assets", 4);
    auto* override = folder.Load<AnimatorOverrideController>("sharedassets0.assets", 5);
    auto* avatar = folder.Load<Avatar>("sharedassets0.assets", 6);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(override, nullptr);
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(controller->GetAsset(), nullptr);
    EXPECT_NE(controller->GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(controller->StringFromID(vorlix::NameID("Speed")), "Speed");
    // The same pointer, not an equal copy: the override's base reference resolved to the
    // controller loaded above.
    EXPECT_EQ(override->GetAsset(), controller->GetAsset());
    const ClipList clips = override->GetAnimationClips();
    ASSERT_EQ(clips.size(), 2u);
    // The base order is Walk, Run. Only Run has a pair, so index 1 becomes Sprint, the object with
    // ID 3.
    EXPECT_EQ(clips[1].GetInstanceID(), folder.InstanceIDOf("sharedassets0.assets", 3));
    EXPECT_NE(override->GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_EQ(avatar->GetAvatarConstant()->m_Human->m_Skeleton->m_Count, 25u);
    // Nothing at all may be logged, so a load that works but warns also fails.
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
    // What was loaded writes the same bytes once read back.
    RoundTrip(*controller);
    RoundTrip(*override);
    RoundTrip(*avatar);
}

// Runs without the engine, as it only needs the transfer code. The nodes are two and the IDs one,
// though the record has a single count for both arrays, so the reader keeps min(2, 1) = 1 and
// raises a flag.
TEST(AnimatorConstantTransferTest, SkeletonArraysOfOneCountKeepTheSmallerAndMarkTheRead)
{
    // Two nodes, one ID, no axes.
    const Bytes bytes = {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                         1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0};
    // Declared before the skeleton, since the arrays read below are allocated from it and must
    // last until the final check.
    vorlix::memory::ChainedAllocator allocator;
    vorlix::Skeleton skeleton;
    // The flag outlives a single read, so a mismatch left by earlier work has to be cleared first.
    ConstantTransfer::ClearSharedCountMismatch();
    ReadTransferBytes(bytes.data(), bytes.size(), 0, [&](StreamReadTransfer& transfer) {
        // Ties the allocator to this transfer for the length of the read, so the record's arrays
        // have somewhere to go.
        ConstantTransfer::AllocatorScope scope(transfer, allocator);
        transfer.Transfer(skeleton, "skeleton");
    });
    EXPECT_TRUE(ConstantTransfer::SharedCountsDiffered());
    EXPECT_EQ(skeleton.m_Count, 1u);
    EXPECT_EQ(skeleton.m_ID.Get()[0], 9u);
}
} // namespace
