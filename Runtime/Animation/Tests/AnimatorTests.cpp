// The animator component: class hooks, building from avatar and controller,
// the manager's lists, culling, change messages and triggers; and the
// two-state cross-fade on a trigger writing a bound transform and a float
// property.
#include "Runtime/Animation/Tests/AnimatorTestFixture.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/IAnimation.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include <functional>
#include <string>

namespace
{
// Parameter ids are passed as signed ints here, so a hash of 2^31 or more becomes a negative id
// with the same bits.
int32_t Hash(const char* name) { return int32_t(Crc32(name)); }

// Reports the sizes of both manager lists as text, so a case can append them to its trace and
// check them at several moments with one string comparison.
std::string Lists()
{
    const AnimatorManager& manager = *GetAnimatorManager();
    return "normal " + std::to_string(manager.GetNormalList().size()) + " physics " +
           std::to_string(manager.GetPhysicsList().size());
}
} // namespace

TEST_F(AnimatorTest, ClassHookInstallsTheManagerHooksAndTheAnimationModule)
{
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    EXPECT_NE(GetAnimatorManager(), nullptr);
    EXPECT_NE(hooks.AnimatorUpdateFirstPass, nullptr);
    EXPECT_NE(hooks.AnimatorUpdateSecondPass, nullptr);
    EXPECT_NE(hooks.AnimatorFixedUpdateFirstPass, nullptr);
    EXPECT_NE(hooks.AnimatorFixedUpdateSecondPass, nullptr);
    // Fatal on failure, since the calls below dereference the module.
    ASSERT_NE(GetAnimationModule(), nullptr);
    // The module reaches animators (and only animators) through the class's
    // resolver: an optimised humanoid maps its bones by name hash.
    AnimatorTestScene scene = MakeScene("Root", &TwoStateController());
    scene.animator->SetHasTransformHierarchy(false);
    scene.animator->SetAvatar(&HumanoidAvatar());
    const uint32_t hashes[] = {Crc32("Hips"), Crc32("Nowhere")};
    // -2 is neither a node index nor the usual -1 for "none", so a slot still holding it was not
    // written.
    int16_t nodes[2] = {-2, -2};
    // The probe is a component but not an animator: the call has to be refused and the slot left
    // alone.
    EXPECT_FALSE(GetAnimationModule()->MapBoneHashesToSkeleton(*scene.probe, hashes, 1, nodes));
    EXPECT_EQ(nodes[0], -2);
    const bool mapped = GetAnimationModule()->MapBoneHashesToSkeleton(*scene.animator, hashes, 1, nodes);
    EXPECT_TRUE(mapped);
    // The same hash and slot now succeed through the animator, which shows that the refusal above
    // came from the object's type and not from the name.
    EXPECT_GE(nodes[0], 0);
}

// Steps one animator through ten frames and checks the bone and the probe after each, so a fade
// that starts a frame late or ends a frame early shows up in the row where it happens.
TEST_F(AnimatorTest, TriggerCrossFadesTheBoneAndTheFloatProperty)
{
    AnimatorTestScene scene = MakeScene("Root", &TwoStateController());
    Animator& animator = *scene.animator;
    // Frame by frame of 0.1 s: state A moves the bone with its clip time and
    // sets the value 1; the trigger before frame 5 starts a 0.25 s
    // cross-fade to B (x 10, value 5), mixing by the fade's progress. The
    // transition consumes the trigger when it completes.
    struct Row
    {
        float x, value;
    };
    // The fade starts in the frame the trigger is seen (progress 0).
    const Row expected[] = {{0.1f, 1}, {0.2f, 1}, {0.3f, 1}, {0.4f, 1}, {0.5f, 1}, {0.6f, 1},
                            {0.7f * 0.6f + 10 * 0.4f, 1 * 0.6f + 5 * 0.4f},
                            {0.8f * 0.2f + 10 * 0.8f, 1 * 0.2f + 5 * 0.8f},
                            {10, 5}, {10, 5}};
    for (size_t frame = 0; frame < std::size(expected); ++frame)
    {
        // The trigger is set before the frame is run, so frame 5 is the first evaluation that can
        // see it. Reading it back at once shows that setting it does not wait for an evaluation.
        if (frame == 5)
        {
            EXPECT_EQ(animator.SetTrigger(Hash("Go")), kParameterDone);
            EXPECT_TRUE(animator.GetBoolParameter(Hash("Go")));
        }
        Frame({&animator}, 0.1f);
        EXPECT_NEAR(BoneX(scene), expected[frame].x, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(scene.probe->value, expected[frame].value, 1e-4f) << "frame " << frame;
    }
    // The transition consumed the trigger.
    EXPECT_FALSE(animator.GetBoolParameter(Hash("Go")));
}

// Each row plays one scenario and returns a trace of what it saw. Comparing the whole string
// checks the intermediate states and their order, not just the final one.
TEST_F(AnimatorTest, ComponentCases)
{
    struct Row
    {
        const char* what;
        // The lambdas capture the fixture by reference and create their scenes when called, so
        // each scene belongs to the engine started just before its row runs.
        std::function<std::string()> run;
        const char* expected;
    };
    const Row rows[] = {
        {"culling by renderers without any renderer: states advance, nothing is written",
         [&] {
             AnimatorTestScene scene = MakeScene("Culled", &TwoStateController());
             Animator& animator = *scene.animator;
             animator.SetCullingMode(Animator::kCullBasedOnRenderers);
             animator.AwakeAfterLoad(kAwakePlain);
             Frame({&animator}, 0.1f);
             animator.SetTrigger(Hash("Go"));
             // Four frames are the fewest that finish the 0.25 s fade: progress 0, 0.4 and 0.8,
             // then past 1. With fewer, the trigger would still be set and would not prove that
             // the states advance while culled.
             for (int frame = 0; frame < 4; ++frame)
                 Frame({&animator}, 0.1f);
             // The casts cut off fractions, so a bone at 0.1 would also read as 0. The probe's
             // value is the stricter check: state A would have written 1 and state B 5.
             return std::string(animator.IsVisible() ? "visible" : "invisible") + ", trigger " +
                    (animator.GetBoolParameter(Hash("Go")) ? "kept" : "consumed") + ", x " +
                    std::to_string(int(BoneX(scene))) + ", value " + std::to_string(int(scene.probe->value));
         },
         "invisible, trigger consumed, x 0, value 0"},
        {"a renderer's visibility drives the flag; its destruction drops it from the list",
         [&] {
             AnimatorTestScene scene = MakeScene("Seen", &TwoStateController());
             // The mesh object is made as a child of the animator's object, so its renderer is
             // among those counted after the reload below.
             Kelto::GameObject& mesh = NewPhysicsTestObject("Mesh", Vector3f(0, 0, 0), {"MeshRenderer"}, scene.root);
             Animator& animator = *scene.animator;
             animator.SetCullingMode(Animator::kCullBasedOnRenderers);
             animator.AwakeAfterLoad(kAwakePlain);
             std::string trace = std::to_string(animator.GetRenderers().size()) + " renderer";
             // The component added is a MeshRenderer, so it is looked up through its base class.
             auto* renderer = static_cast<Renderer*>(mesh.QueryComponentDerivedFrom(ClassID::Renderer));
             // Visibility is driven by sending the renderer's events by hand, so no camera or
             // rendered frame is needed.
             Object::InvokeEvent(renderer, kObjectEventBecameVisible);
             trace += animator.IsVisible() ? ", seen" : ", unseen";
             Object::InvokeEvent(renderer, kObjectEventBecameInvisible);
             trace += animator.IsVisible() ? ", seen" : ", unseen";
             // The renderer is made visible again first; otherwise the flag would already be
             // clear, and the last "unseen" would not show that the destroyed event resets it.
             Object::InvokeEvent(renderer, kObjectEventBecameVisible);
             Object::InvokeEvent(renderer, kObjectEventDestroyed);
             trace += animator.IsVisible() ? ", seen" : ", unseen";
             return trace + ", " + std::to_string(animator.GetRenderers().size()) + " left";
         },
         "1 renderer, seen, unseen, unseen, 0 left"},
        {"changing the update mode and reloading moves the animator between lists once",
         [&] {
             AnimatorTestScene scene = MakeScene("Modes", &TwoStateController());
             Animator& animator = *scene.animator;
             std::string trace = Lists();
             animator.SetUpdateMode(Animator::kUpdateAnimatePhysics);
             animator.AwakeAfterLoad(kAwakePlain);
             trace += ", " + Lists();
             // A second reload with the mode unchanged must leave the count at 1; an animator that
             // was added without checking for an earlier entry would give 2.
             animator.AwakeAfterLoad(kAwakePlain);
             trace += ", " + Lists();
             return trace;
         },
         "normal 1 physics 0, normal 0 physics 1, normal 0 physics 1"},
        {"adding an animator twice lists it once; removing it leaves no stale entry",
         [&] {
             AnimatorTestScene first = MakeScene("First", &TwoStateController());
             AnimatorTestScene second = MakeScene("Second", &TwoStateController());
             AnimatorManager& manager = *GetAnimatorManager();
             // Both animators are already listed once their scenes are made, so these two calls
             // are repeats, and the count has to stay at 2.
             manager.AddAnimator(*first.animator);
             manager.AddAnimator(*first.animator);
             std::string trace = Lists();
             manager.RemoveAnimator(*first.animator);
             // Each animator reports its own position in the list. With the first entry gone, the
             // second has to report 0, or a later removal would use a wrong index.
             trace += ", " + Lists() + ", second at " + std::to_string(second.animator->NormalListIndex());
             // The first animator is destroyed after it has already left the list; its teardown
             // must not take the second one's entry with it.
             Kelto::DestroyObjectChecked(first.root, false);
             // Runs a frame on what the manager still lists. A leftover pointer to the destroyed
             // animator would be used here, and the count afterwards confirms that one entry
             // remains.
             Frame(manager.GetNormalList(), 0.1f);
             return trace + ", frame on " + Lists();
         },
         "normal 2 physics 0, normal 1 physics 0, second at 0, frame on normal 1 physics 0"},
        {"disabling only leaves the lists; deactivating tears down; activating rebuilds",
         [&] {
             AnimatorTestScene scene = MakeScene("Switch", &TwoStateController());
             Animator& animator = *scene.animator;
             Frame({&animator}, 0.1f);
             // Disabling takes the animator off the update lists but keeps its evaluation memory,
             // hence "built" with both counts at 0.
             animator.SetEnabled(false);
             std::string trace = Lists() + (animator.HasMemories() ? " built" : " unbuilt");
             // Enabled again before the object is deactivated, so that the teardown seen next is
             // the work of the deactivation alone.
             animator.SetEnabled(true);
             scene.root->SetActive(false);
             trace += ", " + Lists() + (animator.HasMemories() ? " built" : " unbuilt");
             scene.root->SetActive(true);
             return trace + ", " + Lists() + (animator.HasMemories() ? " built" : " unbuilt");
         },
         "normal 0 physics 0 built, normal 0 physics 0 unbuilt, normal 1 physics 0 built"},
        {"\"OnDidModifyAvatar\" releases everything; the next frame rebuilds before evaluating",
         [&] {
             AnimatorTestScene scene = MakeScene("Modified", &TwoStateController());
             Animator& animator = *scene.animator;
             // A frame first, so that there is something built for the message to release.
             Frame({&animator}, 0.1f);
             MessageData none;
             animator.SendMessage(kOnDidModifyAvatar, none);
             std::string trace = animator.HasMemories() ? "built" : "unbuilt";
             Frame({&animator}, 0.1f);
             char x[16];
             // One frame after the rebuild x is 0.1 and not 0.2: the state machine started again
             // from time 0 and did not resume where it was. Formatting to one decimal hides float
             // rounding.
             std::snprintf(x, sizeof x, "%.1f", BoneX(scene));
             return trace + (animator.HasMemories() ? ", built" : ", unbuilt") + ", x " + x;
         },
         "unbuilt, built, x 0.1"},
        {"trigger statuses: unbuilt, float, unknown, trigger, driven by a clip curve",
         [&] {
             AnimatorTestScene scene = MakeScene("Triggers", &TwoStateController());
             Animator& animator = *scene.animator;
             std::string trace = std::to_string(animator.SetTrigger(Hash("Go")));
             // Called for its effect, with the result ignored: it gets the animator built without
             // running a frame. Before it, "Go" gives 3; after it, the same trigger gives 0.
             animator.IsInitialized();
             for (const char* name : {"Speed", "Unknown", "Go", "Driven"})
                 trace += " " + std::to_string(animator.SetTrigger(Hash(name)));
             // The trace reads 3 for unbuilt, 1 for the float "Speed", 2 for an unknown name, 0
             // for success and 4 for the curve-driven "Driven". The last part checks that the
             // refused call also left that parameter unset.
             return trace + (animator.GetBoolParameter(Hash("Driven")) ? " set" : " unchanged");
         },
         "3 1 2 0 4 unchanged"},
        {"a destroyed avatar: the animator hears it and starts over with the default avatar",
         [&] {
             AnimatorTestScene scene = MakeScene("Orphan", &TwoStateController());
             Animator& animator = *scene.animator;
             Avatar& avatar = HumanoidAvatar();
             animator.SetAvatar(&avatar);
             Frame({&animator}, 0.1f);
             std::string trace = animator.IsHuman() ? "human" : "generic";
             // No frame is run between this and the next check, so "unbuilt" shows that the
             // destruction itself released the memory, before any update could notice a missing
             // avatar.
             DestroySingleObject(&avatar);
             trace += animator.HasMemories() ? ", built" : ", unbuilt";
             Frame({&animator}, 0.1f);
             char x[16];
             std::snprintf(x, sizeof x, "%.1f", BoneX(scene));
             // The next frame builds again without the avatar: the animator is generic, and x is
             // 0.1 because playback restarted from time 0.
             return trace + (animator.IsHuman() ? ", human" : ", generic") + ", x " + x;
         },
         "human, unbuilt, generic, x 0.1"},
    };
    // The framework has already run SetUp once, so each round tears down first and then starts
    // anew. The last round leaves one engine running for the framework's own TearDown.
    for (const Row& row : rows)
    {
        // Each row on a fresh engine: the manager's lists start empty.
        TearDown();
        SetUp();
        EXPECT_EQ(row.run(), row.expected) << row.what;
    }
}

// Writes one animator's fields to bytes and reads them into a second one that differs from it, so
// a field that is skipped or read out of order shows as a wrong value.
TEST_F(AnimatorTest, FieldsRoundTripThroughTheStreamInTheirOrder)
{
    AnimatorTestScene scene = MakeScene("Saved", &TwoStateController());
    Animator& animator = *scene.animator;
    animator.SetCullingMode(1);
    animator.SetUpdateMode(2);
    animator.SetApplyRootMotion(false);
    animator.SetHasTransformHierarchy(false);
    const std::vector<uint8_t> bytes =
        WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { animator.VirtualTransfer(transfer); });
    // Made without a controller, so the one found after reading can only have come from the bytes.
    AnimatorTestScene copy = MakeScene("Loaded", nullptr);
    ReadTransferBytes(bytes.data(), bytes.size(), 0,
                      [&](StreamReadTransfer& transfer) { copy.animator->VirtualTransfer(transfer); });
    EXPECT_EQ(copy.animator->GetRuntimeAnimatorController(), animator.GetRuntimeAnimatorController());
    EXPECT_EQ(copy.animator->GetCullingMode(), 1);
    EXPECT_EQ(copy.animator->GetUpdateMode(), 2);
    EXPECT_FALSE(copy.animator->GetApplyRootMotion());
    EXPECT_FALSE(copy.animator->HasTransformHierarchy());
    // Not set by this test on either animator: it checks that the default of true comes through
    // the stream.
    EXPECT_TRUE(copy.animator->GetAllowConstantClipSamplingOptimization());
    // Behaviour's fields, then two references (8 bytes each in this form),
    // two ints, a bool and its padding, two bools.
    const size_t behaviour =
        WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { animator.Behaviour::Transfer(transfer); }).size();
    // The base class is measured with the same writer and subtracted, so its own fields do not
    // matter here. What remains is 30 bytes; the third 4 is one bool padded to four bytes. A field
    // added to or dropped from the animator changes this sum.
    EXPECT_EQ(bytes.size() - behaviour, 8u + 8u + 4u + 4u + 4u + 2u);
}

// Loads an animator from a built data file instead of setting it up in code, which also covers how
// its references to the avatar and the controller are resolved.
TEST_F(AnimatorTest, BuiltAnimatorLoadsItsReferencesAndModes)
{
    // Objects refer to one another by "id", so the animator, id 3, names avatar 2 and controller
    // 1, and the controller names clips 4 and 5. The constant clip sampling field is left out on
    // purpose of the default check below, which expects true.
    const std::string description = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
        { "id": 4, "class": "AnimationClip", "fields": { "m_Name": "Walk" } },
        { "id": 5, "class": "AnimationClip", "fields": { "m_Name": "Run" } },
        { "id": 1, "class": "AnimatorController", "constant": "generic",
          "fields": { "m_Name": "Locomotion", "m_AnimationClips": [ { "id": 4 }, { "id": 5 } ] } },
        { "id": 2, "class": "Avatar", "constant": "humanoid", "fields": { "m_Name": "Soldier" } },
        { "id": 3, "class": "Animator", "fields": {
            "m_Enabled": 1, "m_Avatar": { "id": 2 }, "m_Controller": { "id": 1 }, "m_CullingMode": 1,
            "m_UpdateMode": 2, "m_ApplyRootMotion": false, "m_HasTransformHierarchy": false } } ] } ] })";
    TestDataFolder folder;
    {
        // The builder lives only in this block; the load below works from the written files alone.
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    // Starts before the load, so a warning or error printed while reading would make the count at
    // the end nonzero.
    ConsoleCapture console;
    Animator* animator = folder.Load<Animator>("sharedassets0.assets", 3);
    ASSERT_NE(animator, nullptr);
    // Loading the controller separately has to return the very object the animator refers to, not
    // a second copy; the avatar is checked in the same way.
    EXPECT_EQ(animator->GetRuntimeAnimatorController(), folder.Load<AnimatorController>("sharedassets0.assets", 1));
    EXPECT_EQ(animator->GetAvatar(), folder.Load<Avatar>("sharedassets0.assets", 2));
    EXPECT_TRUE(animator->IsHuman());
    EXPECT_EQ(animator->GetCullingMode(), 1);
    EXPECT_EQ(animator->GetUpdateMode(), 2);
    EXPECT_FALSE(animator->GetApplyRootMotion());
    EXPECT_FALSE(animator->HasTransformHierarchy());
    EXPECT_TRUE(animator->GetAllowConstantClipSamplingOptimization());
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}
