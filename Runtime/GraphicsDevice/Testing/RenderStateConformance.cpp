/*
 * Checks that a back end shares, separates and applies render-state objects correctly, working
 * only through the device and its host. The fixture gets a fresh host from the test parameter for
 * each test and skips or fails when there is none, so the test bodies can use the device without
 * checking it. Tables of one-field changes feed a common helper that compares the state objects by
 * address. The remaining tests set states in a fixed order and read the effect back from the host,
 * either as the depth-test switch or as a running count of applied state.
 */
#include "Runtime/GraphicsDevice/Testing/RenderStateConformance.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

// GoogleTest reports a parameterized suite with no instantiation as a failure. This lets a program
// link the suite without adding a target to it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RenderStateConformance);

namespace
{
// A label for failure messages and the edit it names. The edit is a plain function pointer, so the
// lambdas in the tables cannot capture anything.
template<class Description>
struct Variant
{
    const char* field;
    void (*change)(Description&);
};

// One entry per field (and a few values where the field's meaning turns on
// the value): each changes that field alone away from its default.
const Variant<GfxBlendDesc> kBlendVariants[] = {
    {"srcBlend", [](GfxBlendDesc& d) { d.srcBlend = kBlendSrcAlpha; }},
    {"dstBlend", [](GfxBlendDesc& d) { d.dstBlend = kBlendOneMinusSrcAlpha; }},
    {"srcBlendAlpha", [](GfxBlendDesc& d) { d.srcBlendAlpha = kBlendZero; }},
    {"dstBlendAlpha", [](GfxBlendDesc& d) { d.dstBlendAlpha = kBlendOne; }},
    {"blendOp", [](GfxBlendDesc& d) { d.blendOp = kBlendOpSub; }},
    {"blendOpAlpha", [](GfxBlendDesc& d) { d.blendOpAlpha = kBlendOpMax; }},
    {"renderTargetWriteMask 14", [](GfxBlendDesc& d) { d.renderTargetWriteMask = 14; }},
    {"renderTargetWriteMask 0", [](GfxBlendDesc& d) { d.renderTargetWriteMask = 0; }},
    {"alphaTest", [](GfxBlendDesc& d) { d.alphaTest = kFuncGreater; }},
    {"alphaToMask", [](GfxBlendDesc& d) { d.alphaToMask = true; }},
};

// An entry must leave the description different from the default and from the other entries in its
// table, or the check below fails with no fault in the device. A changed default may therefore
// need a new value here.
const Variant<GfxDepthDesc> kDepthVariants[] = {
    {"depthWrite", [](GfxDepthDesc& d) { d.depthWrite = false; }},
    {"depthFunc LEqual", [](GfxDepthDesc& d) { d.depthFunc = kFuncLEqual; }},
    {"depthFunc disabled", [](GfxDepthDesc& d) { d.depthFunc = kFuncDisabled; }},
};

// Apart from the first entry, these leave stencilEnable at its default, so masks, functions and
// operations have to separate objects whatever that switch says.
const Variant<GfxStencilDesc> kStencilVariants[] = {
    {"stencilEnable", [](GfxStencilDesc& d) { d.stencilEnable = true; }},
    {"readMask", [](GfxStencilDesc& d) { d.readMask = 0x0F; }},
    {"writeMask", [](GfxStencilDesc& d) { d.writeMask = 0xF0; }},
    {"stencilFuncFront", [](GfxStencilDesc& d) { d.stencilFuncFront = kFuncEqual; }},
    {"stencilPassOpFront", [](GfxStencilDesc& d) { d.stencilPassOpFront = kStencilOpReplace; }},
    {"stencilFailOpFront", [](GfxStencilDesc& d) { d.stencilFailOpFront = kStencilOpZero; }},
    {"stencilZFailOpFront", [](GfxStencilDesc& d) { d.stencilZFailOpFront = kStencilOpIncrWrap; }},
    {"stencilFuncBack", [](GfxStencilDesc& d) { d.stencilFuncBack = kFuncNotEqual; }},
    {"stencilPassOpBack", [](GfxStencilDesc& d) { d.stencilPassOpBack = kStencilOpInvert; }},
    {"stencilFailOpBack", [](GfxStencilDesc& d) { d.stencilFailOpBack = kStencilOpDecrSat; }},
    {"stencilZFailOpBack", [](GfxStencilDesc& d) { d.stencilZFailOpBack = kStencilOpDecrWrap; }},
};

// Cull mode appears twice, so the default, off and front have to give three different objects.
const Variant<GfxRasterDesc> kRasterVariants[] = {
    {"cullMode off", [](GfxRasterDesc& d) { d.cullMode = kCullOff; }},
    {"cullMode front", [](GfxRasterDesc& d) { d.cullMode = kCullFront; }},
    {"depthBias", [](GfxRasterDesc& d) { d.depthBias = 1; }},
    {"slopeScaledDepthBias", [](GfxRasterDesc& d) { d.slopeScaledDepthBias = 0.5f; }},
};

// Creates the default description and every variant twice: the two calls for
// one description answer one object holding that description, and no two
// descriptions share an object.
template<class Description, class StateObject, size_t kCount, class Create>
void CheckOneObjectPerDescription(const Variant<Description> (&variants)[kCount], Create create)
{
    // Starts with one default description, matched by "defaults" in names. The two vectors grow
    // together, so an index names its description in the messages.
    std::vector<Description> descriptions(1);
    std::vector<const char*> names = {"defaults"};
    for (const Variant<Description>& v : variants)
    {
        // Each variant starts from a fresh default, so changes do not pile up and a failure points
        // at a single field.
        Description d;
        v.change(d);
        descriptions.push_back(d);
        names.push_back(v.field);
    }
    // Objects are remembered by address, and an insert that finds its address already present
    // means two descriptions were merged. The ten blend variants and the default must give eleven
    // objects.
    std::set<const StateObject*> seen;
    for (size_t i = 0; i < descriptions.size(); ++i)
    {
        const StateObject* first = create(descriptions[i]);
        // This has to be an ASSERT because the object is dereferenced below. It leaves only this
        // helper, so the calling test goes on to the next kind of state.
        ASSERT_NE(first, nullptr) << names[i];
        // The second call passes a copy at another address, so a device that compared pointers
        // instead of contents would fail.
        const Description copy = descriptions[i];
        EXPECT_EQ(create(copy), first) << names[i] << ": an equal description gives the same object";
        EXPECT_TRUE(first->description == descriptions[i]) << names[i] << ": the object keeps its description";
        EXPECT_TRUE(seen.insert(first).second) << names[i] << ": changing this field alone gives another object";
    }
}
} // namespace

// Makes the host, or ends the test before its body runs: GoogleTest skips the body after a fatal
// failure or a skip in SetUp. Device() and Host() rely on this, since they dereference m_Host
// without a test.
void RenderStateConformance::SetUp()
{
    std::string reason;
    m_Host = GetParam().make(reason);
    if (m_Host)
        return;
    const char* ci = std::getenv("CI");
    // Only the exact value "true" turns a missing host into a failure; an unset variable or "1"
    // still leads to the skip below.
    if (ci && std::strcmp(ci, "true") == 0)
        FAIL() << GetParam().name << " cannot be hosted on CI: " << reason;
    GTEST_SKIP() << GetParam().name << " cannot be hosted here: " << reason;
}

void RenderStateConformance::TearDown()
{
    // This also runs after a SetUp that found no host, where resetting the empty pointer does
    // nothing.
    m_Host.reset();
}

// The result becomes part of the test's name, so target names have to be unique within an
// instantiation and use characters GoogleTest accepts.
std::string RenderStateConformanceName(const ::testing::TestParamInfo<GfxDeviceTestTarget>& info)
{
    return info.param.name;
}

TEST_P(RenderStateConformance, EqualDescriptionsShareOneObjectAndEveryFieldCounts)
{
    // One device serves the four kinds of state, so objects of the earlier kinds already exist
    // when the later ones are checked.
    GfxDevice& device = Device();
    CheckOneObjectPerDescription<GfxBlendDesc, GfxBlendState>(
        kBlendVariants, [&](const GfxBlendDesc& d) { return device.CreateBlendState(d); });
    CheckOneObjectPerDescription<GfxDepthDesc, GfxDepthState>(
        kDepthVariants, [&](const GfxDepthDesc& d) { return device.CreateDepthState(d); });
    CheckOneObjectPerDescription<GfxStencilDesc, GfxStencilState>(
        kStencilVariants, [&](const GfxStencilDesc& d) { return device.CreateStencilState(d); });
    CheckOneObjectPerDescription<GfxRasterDesc, GfxRasterState>(
        kRasterVariants, [&](const GfxRasterDesc& d) { return device.CreateRasterState(d); });
}

TEST_P(RenderStateConformance, DepthFunctionZeroSwitchesTheDepthTestOff)
{
    GfxDepthDesc on;
    GfxDepthDesc off;
    off.depthFunc = kFuncDisabled;
    GfxDepthState* onState = Device().CreateDepthState(on);
    GfxDepthState* offState = Device().CreateDepthState(off);

    Device().SetDepthState(onState);
    EXPECT_TRUE(Host().IsDepthTestEnabled());
    Device().SetDepthState(offState);
    EXPECT_FALSE(Host().IsDepthTestEnabled());
    // Going back to the first object shows that the switch follows the state being set and does
    // not stay off.
    Device().SetDepthState(onState);
    EXPECT_TRUE(Host().IsDepthTestEnabled());
    // Editing the description does not touch offState, which was created from its earlier
    // contents, so a new object is asked for.
    off.depthWrite = false; // still off whatever the write mask
    Device().SetDepthState(Device().CreateDepthState(off));
    EXPECT_FALSE(Host().IsDepthTestEnabled());
}

TEST_P(RenderStateConformance, SettingTheCurrentStateAgainAppliesNothingUntilInvalidated)
{
    GfxDevice& device = Device();
    GfxBlendDesc blendDesc;
    blendDesc.srcBlend = kBlendSrcAlpha;
    blendDesc.dstBlend = kBlendOneMinusSrcAlpha;
    blendDesc.alphaTest = kFuncGreater;
    GfxStencilDesc stencilDesc;
    stencilDesc.stencilEnable = true;
    stencilDesc.stencilFuncFront = stencilDesc.stencilFuncBack = kFuncEqual;
    GfxRasterDesc rasterDesc;
    rasterDesc.cullMode = kCullFront;
    GfxDepthDesc depthDesc;
    depthDesc.depthFunc = kFuncLEqual;
    GfxBlendState* blend = device.CreateBlendState(blendDesc);
    GfxStencilState* stencil = device.CreateStencilState(stencilDesc);
    GfxRasterState* raster = device.CreateRasterState(rasterDesc);
    GfxDepthState* depth = device.CreateDepthState(depthDesc);

    auto setAll = [&](float alphaRef, int stencilRef) {
        device.SetBlendState(blend, alphaRef);
        device.SetStencilState(stencil, stencilRef);
        device.SetRasterState(raster);
        device.SetDepthState(depth);
    };
    // The first round brings the device to a known state, whatever was current before. Only then
    // is the count taken for comparison.
    setAll(0.5f, 3);
    const uint64_t applied = Host().GetStateApplyCount();
    setAll(0.5f, 3);
    EXPECT_EQ(Host().GetStateApplyCount(), applied) << "the same objects and references again apply nothing";

    // The object is the current one and only the reference differs, so a device that compared just
    // the object pointer would miss the change.
    device.SetBlendState(blend, 0.25f);
    // The test asks for an increase, not an exact number, since back ends may count a different
    // number of steps for one set.
    EXPECT_GT(Host().GetStateApplyCount(), applied) << "a new alpha reference is applied";
    const uint64_t afterBlend = Host().GetStateApplyCount();
    device.SetStencilState(stencil, 4);
    EXPECT_GT(Host().GetStateApplyCount(), afterBlend) << "a new stencil reference is applied";

    device.InvalidateState();
    const uint64_t beforeReapply = Host().GetStateApplyCount();
    // Object and reference are those last set, so only the invalidation can make the count rise.
    device.SetBlendState(blend, 0.25f);
    const uint64_t afterBlendAgain = Host().GetStateApplyCount();
    EXPECT_GT(afterBlendAgain, beforeReapply) << "InvalidateState makes the next set apply in full";
    // Depth is set second to show that the invalidation covers this kind too and is not used up by
    // the blend call.
    device.SetDepthState(depth);
    EXPECT_GT(Host().GetStateApplyCount(), afterBlendAgain);
    EXPECT_TRUE(Host().IsDepthTestEnabled());
}
