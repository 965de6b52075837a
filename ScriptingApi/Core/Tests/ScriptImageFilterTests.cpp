// Script components with "OnRenderImage" as image filters: attached to their
// camera while enabled, and called with the source and destination wrappers.
#include "ScriptingApi/Core/Tests/ScriptBehaviourTestFixture.h"

#include "Runtime/Scripting/ScriptImageFilterHooks.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <string>
#include <vector>

namespace ImageFilterTest
{
using Aotrun::Ref;

// Records each call: its name, then the source's and destination's names.
class InvertingFilter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(InvertingFilter, KeltoEngine::ScriptBehaviour)
    void Start();
    void OnRenderImage(Ref<System::Object> source, Ref<System::Object> destination);
};

void InvertingFilter::Start() { BehaviourTest::Trace().push_back("Start"); }

// The wrappers arrive as plain objects, so the names are read through an unchecked cast: whatever
// is passed here must be null or a KeltoEngine::Object. A null wrapper is written as "null", which
// lets a test pass no destination and still see the call in the trace.
void InvertingFilter::OnRenderImage(Ref<System::Object> source, Ref<System::Object> destination)
{
    const auto name = [](Ref<System::Object> object) -> std::string {
        return object ? static_cast<KeltoEngine::Object*>(object.Get())->get_name()->ToUtf8() : "null";
    };
    BehaviourTest::Trace().push_back("OnRenderImage " + name(source) + " -> " + name(destination));
}

// The two filter markers on "OnRenderImage", alone and together.
class OpaqueFilter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OpaqueFilter, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, OnRenderImage, (Ref<System::Object>, Ref<System::Object>),
                 ::Aotrun::Declare::ImageEffectOpaque);
};
class ToLDRFilter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ToLDRFilter, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, OnRenderImage, (Ref<System::Object>, Ref<System::Object>),
                 ::Aotrun::Declare::ImageEffectTransformsToLDR);
};
class OpaqueToLDRFilter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OpaqueToLDRFilter, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, OnRenderImage, (Ref<System::Object>, Ref<System::Object>),
                 ::Aotrun::Declare::ImageEffectTransformsToLDR, ::Aotrun::Declare::ImageEffectOpaque);
};

// The bodies stay empty because the flag test never runs these filters; it reads the markers from
// what the add hook reports when the scripts are attached.
void OpaqueFilter::OnRenderImage(Ref<System::Object>, Ref<System::Object>) {}
void ToLDRFilter::OnRenderImage(Ref<System::Object>, Ref<System::Object>) {}
void OpaqueToLDRFilter::OnRenderImage(Ref<System::Object>, Ref<System::Object>) {}
} // namespace ImageFilterTest

namespace
{
// Kept outside the fixture because the hook lambdas capture nothing and so cannot reach a fixture
// member.
std::vector<std::string> s_FilterHookCalls;

// Swaps the engine's image filter hooks for recorders that log each call as text. The hooks are
// global, so the previous set is saved and put back around each test.
class ScriptImageFilterTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        m_Saved = GetScriptImageFilterHooks();
        ScriptImageFilterHooks hooks;
        // The words come in a fixed order, "ldr" before "opaque", whatever order the markers have
        // on the method: both flags on an object named Camera give "add Camera ldr opaque", none
        // gives "add Camera".
        hooks.addImageFilter = [](Object& behaviour, bool toLDR, bool afterOpaque) {
            s_FilterHookCalls.push_back(std::string("add ") + behaviour.GetName() + (toLDR ? " ldr" : "") +
                                        (afterOpaque ? " opaque" : ""));
        };
        hooks.removeImageFilter = [](Object& behaviour) {
            s_FilterHookCalls.push_back(std::string("remove ") + behaviour.GetName());
        };
        SetScriptImageFilterHooks(hooks);
        // Cleared last, so that calls left from an earlier test or made during set-up do not
        // count.
        s_FilterHookCalls.clear();
    }
    void TearDown() override
    {
        // Restored before the base tears down, so that anything the base teardown triggers reaches
        // the saved hooks and not the recorders.
        SetScriptImageFilterHooks(m_Saved);
        ScriptBehaviourTest::TearDown();
    }
    ScriptImageFilterHooks m_Saved;
};
} // namespace

TEST_F(ScriptImageFilterTest, EnabledFilterScriptsJoinTheCameraAndRunOnRenderImage)
{
    Kelto::GameObject& camera = MakeObject("Camera");
    ScriptBehaviour& filter = Attach<ImageFilterTest::InvertingFilter>(camera);
    // A script without OnRenderImage on the same camera: it must add no second entry to the log.
    Attach<BehaviourTest::Lifecycle>(camera);
    EXPECT_EQ(s_FilterHookCalls, (std::vector<std::string>{"add Camera"})) << "only scripts with OnRenderImage";

    // The log is not cleared in between, so the expected list still starts with the add from
    // attaching, followed by one remove and one add.
    filter.SetEnabled(false);
    filter.SetEnabled(true);
    EXPECT_EQ(s_FilterHookCalls, (std::vector<std::string>{"add Camera", "remove Camera", "add Camera"}));

    // Drops what attaching and toggling have traced, so the check at the end sees just the calls
    // made below.
    TakeTrace();
    Kelto::GameObject& source = MakeObject("Source");
    // A transform stands in for the source image, since the filter merely reads its name, which is
    // that of its game object. Start has not run yet at this point, and the call itself has to
    // bring it about before OnRenderImage.
    RunScriptImageFilter(&filter, source.GetTransform(), nullptr);
    RunScriptImageFilter(source.GetTransform(), nullptr, nullptr); // not a script: ignored
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"Start", "OnRenderImage Source -> null"}))
        << "the pending start runs first";
}

// The markers on the method decide the filter's lists: after the opaque
// geometry, and whether the chain turns to low dynamic range.
TEST_F(ScriptImageFilterTest, FilterMarkersOnOnRenderImageSetTheOpaqueAndLDRFlags)
{
    // All four combinations of the two flags sit on one camera, and the adds are expected in the
    // order of attaching. OpaqueToLDRFilter lists its markers the other way round from the log
    // text, so the flags cannot depend on marker order.
    Kelto::GameObject& camera = MakeObject("Camera");
    Attach<ImageFilterTest::InvertingFilter>(camera);
    Attach<ImageFilterTest::OpaqueFilter>(camera);
    Attach<ImageFilterTest::ToLDRFilter>(camera);
    Attach<ImageFilterTest::OpaqueToLDRFilter>(camera);
    EXPECT_EQ(s_FilterHookCalls,
              (std::vector<std::string>{"add Camera", "add Camera opaque", "add Camera ldr", "add Camera ldr opaque"}));
}

KELTO_REGISTER_CLASS(ImageFilterTest::OpaqueFilter, "Assembly-CSharp", "ImageFilterTests", "OpaqueFilter") {}
KELTO_REGISTER_CLASS(ImageFilterTest::ToLDRFilter, "Assembly-CSharp", "ImageFilterTests", "ToLDRFilter") {}
KELTO_REGISTER_CLASS(ImageFilterTest::OpaqueToLDRFilter, "Assembly-CSharp", "ImageFilterTests", "OpaqueToLDRFilter") {}
KELTO_REGISTER_CLASS(ImageFilterTest::InvertingFilter, "Assembly-CSharp", "ImageFilterTests", "InvertingFilter") {}
