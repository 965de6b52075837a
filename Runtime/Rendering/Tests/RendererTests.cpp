// The Renderer component: scene membership, sub-mesh remapping, sorting,
// rendering transform, the animation bindings and its serialized form.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/RendererAnimationBindings.h"
#include "Runtime/Rendering/RendererScene.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

namespace
{
// Drives a test renderer through its life and checks the state it leaves behind. Leaving the scene
// happens at once, while coming back goes through an update queue that ProcessUpdateQueue empties.
// Transform and bounds changes are picked up by the next GetUpdatedTransformInfo call. Animation
// bindings go through three steps: Parse turns an attribute path into a word, Bind resolves the
// property in that word, and only then do reads and writes use it. The last test writes a renderer
// to bytes, reads them into a second one and compares both the fields and the bytes.
TEST_F(RenderingTest, DisablingAndEnablingInOneFrameWaitsForTheQueue)
{
    TestRenderer& renderer = MakeRenderer("r");
    ASSERT_TRUE(renderer.IsInScene());
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 0);
    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsInUpdateQueue());
    // Enabling only queues the renderer; it has no scene node until this call. Code that needs a
    // scene handle right after enabling must run the queue first.
    Renderer::ProcessUpdateQueue();
    EXPECT_TRUE(renderer.IsInScene());
    // The scene handle is the index of the node, and that node points back at the renderer.
    EXPECT_EQ(GetRendererScene().GetNode(renderer.GetSceneHandle()).renderer, &renderer);

    // Deactivating the game object takes it out; activating queues it again.
    GameObjectOf(renderer).SetActive(false);
    EXPECT_FALSE(renderer.IsInScene());
    GameObjectOf(renderer).SetActive(true);
    Renderer::ProcessUpdateQueue();
    EXPECT_TRUE(renderer.IsInScene());
    // One node after two trips out and back: being queued again must not register the renderer
    // twice.
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 1);
}

TEST_F(RenderingTest, SubsetIndicesRemapMaterialSlots)
{
    TestRenderer& renderer = MakeRenderer("r");
    renderer.SetMaterialCount(3);
    // Without overrides, every material slot draws the sub-mesh with its own index.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(renderer.GetSubsetIndex(i), i);
    // The slot comes first, then the sub-mesh: slot 1 now draws sub-mesh 0.
    renderer.SetSubsetIndex(1, 0);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{0, 0, 2}));
    renderer.SetSubsetIndex(7, 1); // out of range: ignored
    renderer.SetSubsetIndex(-1, 1);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{0, 0, 2}));
    // Growing keeps the remapped slot and gives the new slots their own index, here 3 and 4.
    renderer.SetMaterialCount(5);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{0, 0, 2, 3, 4}));
    // Shrinking cuts the list from the end, so slot 1 still maps to 0.
    renderer.SetMaterialCount(2);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{0, 0}));
    // Clearing brings back the direct mapping: slot 1 reads 1 again instead of 0.
    renderer.ClearSubsetIndices();
    EXPECT_EQ(renderer.GetSubsetIndex(1), 1);
}

TEST_F(RenderingTest, SortingKeyPacksOrderAboveLayerIndex)
{
    TestRenderer& renderer = MakeRenderer("r");
    renderer.SetSortingOrder(-1);
    // The order fills the upper 16 bits as a signed 16-bit value, so -1 becomes 0xFFFF and 3
    // becomes 0x0003. The lower half belongs to the layer index, which is 0 here.
    EXPECT_EQ(renderer.m_SortingKey, 0xFFFF0000u);
    renderer.SetSortingOrder(3);
    EXPECT_EQ(renderer.m_SortingKey, 0x00030000u);
}

TEST_F(RenderingTest, StaticallyBatchedRendererWithoutRootDrawsWithIdentity)
{
    TestRenderer& renderer = MakeRenderer("r");
    Transform* transform = GameObjectOf(renderer).GetTransform();
    transform->SetPosition(Vector3f(5, 0, 0));
    renderer.TransformChanged();
    EXPECT_EQ(renderer.GetUpdatedTransformInfo().worldMatrix.GetPosition(), Vector3f(5, 0, 0));

    // The stored value equals the default mapping, yet setting it at all makes the renderer count
    // as statically batched. With no batch root, it then draws with identity instead of its own
    // transform.
    renderer.SetSubsetIndex(0, 0);
    EXPECT_EQ(renderer.GetRenderingTransform(), Renderer::GetIdentityTransform());
    // The object itself has not moved, so the change is announced by hand to have the transform
    // info rebuilt.
    renderer.TransformChanged();
    const TransformInfo& info = renderer.GetUpdatedTransformInfo();
    EXPECT_TRUE(info.worldMatrix.IsIdentity());
    // Under an identity matrix the local box is already the world box, and the position of 5 no
    // longer shows.
    EXPECT_EQ(info.worldAABB, renderer.localBox);
}

TEST_F(RenderingTest, NonUniformScaleIsDrawnPreScaled)
{
    TestRenderer& renderer = MakeRenderer("r");
    Transform* transform = GameObjectOf(renderer).GetTransform();
    transform->SetLocalScale(Vector3f(2, 1, 1));
    transform->SetPosition(Vector3f(0, 3, 0));
    const TransformInfo& info = renderer.GetUpdatedTransformInfo();
    EXPECT_EQ(info.transformType & kNonUniformScaleTransform, kNonUniformScaleTransform);
    // The box has a half size of 0.5, so a scale of 2 along x gives 1 while y and z stay at 0.5.
    EXPECT_EQ(info.localAABB.m_Extent, Vector3f(1, 0.5f, 0.5f));
    EXPECT_EQ(info.worldAABB.m_Center, Vector3f(0, 3, 0));
    EXPECT_EQ(info.worldAABB.m_Extent, Vector3f(1, 0.5f, 0.5f));
    // The scale is already in the local box, so leaving it in the matrix as well would apply it
    // twice.
    EXPECT_EQ(info.worldMatrix.GetAxis(0), Vector3f(1, 0, 0)) << "the world matrix keeps no scale";

    // Only the bounds change: the world box keeps the scale.
    renderer.MarkSceneNodeDirty();
    // The already scaled local box must not be scaled again: its x extent stays 1 and does not
    // grow to 2.
    const TransformInfo& boundsOnly = renderer.GetUpdatedTransformInfo();
    EXPECT_EQ(boundsOnly.worldAABB.m_Center, Vector3f(0, 3, 0));
    EXPECT_EQ(boundsOnly.worldAABB.m_Extent, Vector3f(1, 0.5f, 0.5f));
    EXPECT_EQ(boundsOnly.localAABB.m_Extent, Vector3f(1, 0.5f, 0.5f));
    EXPECT_EQ(boundsOnly.transformType & kNonUniformScaleTransform, kNonUniformScaleTransform);

    transform->SetLocalScale(Vector3f(2, 2, 2));
    const TransformInfo& uniform = renderer.GetUpdatedTransformInfo();
    // The mask keeps the two low bits, so other flags in the type do not affect the comparison. A
    // uniform scale of 2 is stored as its inverse, 1/2.
    EXPECT_EQ(uniform.transformType & 3, kUniformScaleTransform);
    EXPECT_FLOAT_EQ(uniform.invScale, 0.5f);
}

TEST_F(RenderingTest, MaterialValueBindingTable)
{
    // Kind and component mean something only in rows that parse; the loop skips them for the
    // others.
    struct Case
    {
        const char* attribute;
        bool objectCurve;
        bool parses;
        RendererMaterialValueBinding::Kind kind;
        uint32_t component;
    };
    using Kind = RendererMaterialValueBinding::Kind;
    // One letter after the dot picks the component: r is 0 and a is 3 for colours, z is 2 for
    // vectors. Without a dot the property is a plain float. Unknown letters, two letters, object
    // curves and a wrong prefix are all refused.
    const Case cases[] = {
        {"material._Color.a", false, true, Kind::kColorComponent, 3},
        {"material._Color.r", false, true, Kind::kColorComponent, 0},
        {"material._MainTex_ST.z", false, true, Kind::kVectorComponent, 2},
        {"material._Cutoff", false, true, Kind::kFloat, 0},
        {"material._Color.q", false, false, Kind::kFloat, 0},
        {"material._Color.rg", false, false, Kind::kFloat, 0},
        {"material._Cutoff", true, false, Kind::kFloat, 0},
        {"materials._Cutoff", false, false, Kind::kFloat, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        uint32_t word = 0;
        ASSERT_EQ(RendererMaterialValueBinding::Parse(c.attribute, c.objectCurve, word), c.parses);
        if (!c.parses)
            continue;
        EXPECT_EQ(RendererMaterialValueBinding::GetKind(word), c.kind);
        EXPECT_EQ(RendererMaterialValueBinding::GetComponent(word), c.component);
        const std::string attribute = c.attribute;
        // Nine is the length of "material." with its dot. When no second dot follows, find returns
        // npos and substr keeps the whole rest, so "_Cutoff" comes out complete.
        const std::string rest = attribute.substr(9);
        const std::string name = rest.substr(0, rest.find('.'));
        // Until Bind runs, the word carries a hash of the property name. Bind then replaces it in
        // place with the property's index, so this check has to come first.
        EXPECT_EQ(uint32_t(RendererMaterialValueBinding::GetProperty(word)), GetPropertyNameHash(name.c_str()));
        EXPECT_EQ(RendererMaterialValueBinding::Bind(word), kRendererFloatCurveType);
        EXPECT_EQ(RendererMaterialValueBinding::GetProperty(word), FastPropertyName(name.c_str()).index);
    }
}

TEST_F(RenderingTest, MaterialBindingsWriteTheRenderersOwnValues)
{
    TestRenderer& renderer = MakeRenderer("r");
    uint32_t alpha = 0, cutoff = 0;
    ASSERT_TRUE(RendererMaterialValueBinding::Parse("material._Color.a", false, alpha));
    ASSERT_TRUE(RendererMaterialValueBinding::Parse("material._Cutoff", false, cutoff));
    // Both words must be bound before use, because the reads and writes below look properties up
    // by index.
    RendererMaterialValueBinding::Bind(alpha);
    RendererMaterialValueBinding::Bind(cutoff);
    EXPECT_EQ(RendererMaterialValueBinding::ReadFloat(renderer, cutoff), 0.0f) << "no value anywhere";
    RendererMaterialValueBinding::WriteFloat(renderer, alpha, 0.75f);
    RendererMaterialValueBinding::WriteFloat(renderer, cutoff, 0.5f);
    EXPECT_EQ(RendererMaterialValueBinding::ReadFloat(renderer, alpha), 0.75f);
    EXPECT_EQ(RendererMaterialValueBinding::ReadFloat(renderer, cutoff), 0.5f);
    ASSERT_NE(renderer.m_CustomProperties, nullptr);
    // The write landed in the renderer's own property block, with alpha as the fourth component of
    // the _Color vector.
    const float* color = renderer.m_CustomProperties->FindVector(FastPropertyName("_Color").index);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color[3], 0.75f);
    EXPECT_NE(renderer.m_CustomPropertiesHash, 0u);

    int32_t slot = 0;
    // Material references need an object curve, the reverse of the value bindings, so the same
    // path fails with the flag off. A negative index and the array size are refused too.
    EXPECT_TRUE(RendererMaterialReferenceBinding::Parse("m_Materials.Array.data[2]", true, slot));
    EXPECT_EQ(slot, 2);
    EXPECT_FALSE(RendererMaterialReferenceBinding::Parse("m_Materials.Array.data[2]", false, slot));
    EXPECT_FALSE(RendererMaterialReferenceBinding::Parse("m_Materials.Array.data[-1]", true, slot));
    EXPECT_FALSE(RendererMaterialReferenceBinding::Parse("m_Materials.Array.size", true, slot));
    renderer.SetMaterialCount(3);
    RendererMaterialReferenceBinding::WriteReference(renderer, 2, 1234);
    RendererMaterialReferenceBinding::WriteReference(renderer, 3, 99); // out of range: ignored
    EXPECT_EQ(RendererMaterialReferenceBinding::ReadReference(renderer, 2), 1234);
    // A slot past the end reads as 0, and the ignored write has not grown the material list.
    EXPECT_EQ(RendererMaterialReferenceBinding::ReadReference(renderer, 3), 0);
    EXPECT_EQ(renderer.GetMaterialCount(), 3);
}

TEST_F(RenderingTest, TransferRoundTripIsByteIdentical)
{
    TestRenderer& renderer = MakeRenderer("r");
    // Most values are moved off their defaults so that a field lost on the way would show. The
    // references are plain instance IDs, and only those IDs are compared.
    renderer.SetEnabled(false);
    renderer.m_CastShadows = false;
    renderer.SetLightmapIndex(3);
    renderer.m_LightmapTilingOffset = Vector4f(0.5f, 0.25f, 0.125f, 2);
    renderer.SetMaterialCount(3);
    renderer.SetMaterial(PPtr<Kelto::Material>(11), 0);
    renderer.SetMaterial(PPtr<Kelto::Material>(13), 2);
    renderer.SetSubsetIndex(1, 2);
    renderer.SetStaticBatchRoot(PPtr<Transform>(17));
    renderer.SetUseLightProbes(true);
    renderer.SetLightProbeAnchor(PPtr<Transform>(19));
    renderer.SetSortingOrder(-7);

    const auto write = [](Object& object) {
        return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { object.VirtualTransfer(transfer); });
    };
    const std::vector<uint8_t> first = write(renderer);
    // A detached renderer: the read gives it the same game object reference.
    TestRenderer& copy = *KELTO_NEW(TestRenderer, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(&copy);
    // Defaults go in before the read, so the copy starts from a known state and differs from it
    // only by what the bytes bring.
    copy.ResetToDefaults();
    // The read uses the same flags value, 0, as the write, so both sides walk the same layout.
    ReadTransferBytes(first.data(), first.size(), 0,
                      [&](StreamReadTransfer& transfer) { copy.VirtualTransfer(transfer); });
    EXPECT_FALSE(copy.GetEnabled());
    EXPECT_FALSE(copy.m_CastShadows);
    // This field was never touched above and has to arrive with its default.
    EXPECT_TRUE(copy.m_ReceiveShadows);
    EXPECT_EQ(copy.GetLightmapIndex(), 3);
    EXPECT_EQ(copy.m_LightmapTilingOffset, Vector4f(0.5f, 0.25f, 0.125f, 2));
    EXPECT_EQ(copy.GetMaterial(2).GetInstanceID(), 13);
    EXPECT_EQ(copy.GetSubsetIndices(), (std::vector<uint32_t>{0, 2, 2}));
    EXPECT_EQ(copy.GetStaticBatchRoot().GetInstanceID(), 17);
    EXPECT_TRUE(copy.GetUseLightProbes());
    EXPECT_EQ(copy.GetLightProbeAnchor().GetInstanceID(), 19);
    EXPECT_EQ(copy.GetSortingOrder(), -7);
    // Writing the copy again also covers serialized fields that have no check of their own above.
    EXPECT_EQ(write(copy), first);
}
} // namespace
