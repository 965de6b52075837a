// The renderer's custom animation bindings: which attributes they take,
// material swaps through a reference curve, and material values written to
// and read from the renderer's own property values over its materials'.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/RendererAnimationBinding.h"
#include "Runtime/Shaders/CustomPropertyBlock.h"
#include "Runtime/Shaders/Material.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <cmath>
#include <string>

// A concrete renderer that draws nothing.
class PaintedRenderer : public Renderer
{
    // Declaring it as an engine class under Renderer lets NewRenderer ask for it by name and then
    // find it through its base type.
    KELTO_DECLARE_OBJECT_WITH_ID(PaintedRenderer, Renderer, 4073, false)

    PaintedRenderer(MemLabel label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const ChannelBindings&) override {}
};
KELTO_IMPLEMENT_OBJECT(PaintedRenderer)

namespace
{
// One property of each kind the material binding tells apart: colour, vector and float. The
// components differ within each property, so reading the wrong one gives a wrong number.
const char kPaintShader[] = R"(Shader "Test/Paint" {
  Properties {
    _Color ("Color", Color) = (0.2, 0.4, 0.6, 1)
    _Offset ("Offset", Vector) = (1, 2, 3, 4)
    _Gloss ("Gloss", Float) = 0.75
  }
  SubShader { Pass { } }
})";
const char kPlainShader[] = R"(Shader "Test/Plain" { SubShader { Pass { } } })";

// Gives each test a renderer with chosen materials and a curve bound to it. NewRenderer builds the
// object, Bind takes an attribute string through both binding steps, and the tests then read and
// write through the customBinding kept in the resulting BoundCurve.
class RendererAnimationBindingTest : public FrameRenderTest
{
protected:
    // GoogleTest runs this once before the suite's first test, so the hook is in place before any
    // fixture object is set up and PaintedRenderer can be registered along with the other test
    // classes.
    static void SetUpTestSuite()
    {
        s_RegisterMoreTestClasses = [] {
            RegisterClassCallbacks(PaintedRenderer::kClassID, &PaintedRenderer::RegisterClass, nullptr, nullptr,
                                   nullptr);
        };
    }
    // The hook is a static that outlives the suite; clearing it keeps PaintedRenderer out of
    // suites that run later in the same process.
    static void TearDownTestSuite() { s_RegisterMoreTestClasses = nullptr; }

    Renderer& NewRenderer(std::initializer_list<Kelto::Material*> materials)
    {
        Kelto::GameObject* gameObject = Kelto::CreateGameObject("Painted", {"Transform", "PaintedRenderer"});
        Renderer& renderer = *gameObject->QueryComponent<Renderer>();
        // The slots are made before they are filled. Materials land in list order, so {first,
        // second} puts second at index 1, the slot that "data[1]" names.
        renderer.SetMaterialCount(int(materials.size()));
        int index = 0;
        for (Kelto::Material* material : materials)
            renderer.SetMaterial(PPtr<Kelto::Material>(material), index++);
        return renderer;
    }
    // The binding of type for attribute bound to renderer; false when either step refuses.
    static bool Bind(int32_t type, const char* attribute, bool reference, Renderer& renderer, BoundCurve& bound,
                     int32_t* code = nullptr)
    {
        // The first step, MakeBinding, sees only the attribute string and the curve kind, not the
        // renderer. Whether the renderer can take the binding is decided in BindToTarget.
        IAnimationBinding* binding = GetCustomAnimationBindingOfType(type);
        GenericBinding generic;
        if (!binding || !binding->MakeBinding(attribute, reference, generic))
            return false;
        bound = BoundCurve{nullptr, uint32_t(type), binding, &renderer};
        // -1 means refusal. Another result is handed out through code, where the caller asks for
        // it; for a material reference it is the class ID of the object the curve swaps.
        const int32_t result = binding->BindToTarget(renderer, generic, bound);
        if (code)
            *code = result;
        return result != -1;
    }
};

TEST_F(RendererAnimationBindingTest, RegisteredForRenderersAndTakingTheirAttributes)
{
    int32_t type = 0;
    ASSERT_NE(GetCustomAnimationBinding(ClassID::Renderer, &type), nullptr);
    ASSERT_NE(GetCustomAnimationBindingOfType(kRendererBindingType), nullptr);
    ASSERT_NE(GetCustomAnimationBindingOfType(kRendererMaterialBindingType), nullptr);
    struct Row
    {
        int32_t type;
        const char* attribute;
        bool reference;
        bool taken;
        uint32_t word; // the attribute when taken, without the name's hash for material values
    };
    // The word for a material value packs three parts: the kind in the top two bits (0 vector, 1
    // colour, 2 float), the component index in bits 28 and 29, and the name's hash below.
    // "_Color.a" is kind 1, component 3, so 0x70000000 combined with the hash. The kind follows
    // from the suffix alone, since no shader is at hand here: r or a mean colour, z means vector,
    // and no suffix means float.
    const uint32_t color = GetPropertyNameHash("_Color");
    // Many refused rows differ from a taken one in a single point: the curve kind, a sign, a
    // missing bracket, one letter too many, or the capital in "Material". This shows that the
    // match is exact rather than by prefix.
    const Row rows[] = {
        {kRendererBindingType, "m_Materials.Array.data[1]", true, true, 1},
        {kRendererBindingType, "m_Materials.Array.data[12]", true, true, 12},
        {kRendererBindingType, "m_Materials.Array.data[1]", false, false, 0}, // a float curve
        {kRendererBindingType, "m_Materials.Array.data[-1]", true, false, 0},
        {kRendererBindingType, "m_Materials.Array.data[x]", true, false, 0},
        {kRendererBindingType, "m_Materials.Array.data[2", true, false, 0},
        {kRendererBindingType, "m_Material[0]", true, false, 0},
        {kRendererMaterialBindingType, "material._Color.r", false, true, (1u << 30) | color},
        {kRendererMaterialBindingType, "material._Color.a", false, true, (1u << 30) | (3u << 28) | color},
        {kRendererMaterialBindingType, "material._Offset.z", false, true,
         (2u << 28) | GetPropertyNameHash("_Offset")},
        {kRendererMaterialBindingType, "material._Gloss", false, true, (2u << 30) | GetPropertyNameHash("_Gloss")},
        {kRendererMaterialBindingType, "material._Color.r", true, false, 0}, // a reference curve
        {kRendererMaterialBindingType, "material._Color.rg", false, false, 0},
        {kRendererMaterialBindingType, "material._Color.q", false, false, 0},
        {kRendererMaterialBindingType, "material._Color.", false, false, 0},
        {kRendererMaterialBindingType, "Material._Color.r", false, false, 0},
    };
    for (const Row& row : rows)
    {
        // Fresh for each row, so a word left by an earlier row cannot satisfy a later one.
        GenericBinding binding;
        EXPECT_EQ(GetCustomAnimationBindingOfType(row.type)->MakeBinding(row.attribute, row.reference, binding),
                  row.taken)
            << row.attribute;
        if (row.taken)
        {
            EXPECT_EQ(binding.attribute, row.word) << row.attribute;
        }
    }
}

TEST_F(RendererAnimationBindingTest, AReferenceCurveSwapsTheMaterialAtItsIndex)
{
    Kelto::Material* first = NewMaterial(NewShader(kPlainShader));
    Kelto::Material* second = NewMaterial(NewShader(kPlainShader));
    // Not among the renderer's materials, so finding it at index 1 later can only come from the
    // curve's write.
    Kelto::Material* swapped = NewMaterial(NewShader(kPlainShader));
    Renderer& renderer = NewRenderer({first, second});
    BoundCurve slot;
    int32_t code = 0;
    ASSERT_TRUE(Bind(kRendererBindingType, "m_Materials.Array.data[1]", true, renderer, slot, &code));
    EXPECT_EQ(code, ClassID::Material);
    EXPECT_EQ(slot.customBinding->ReadReference(slot), second->GetInstanceID());
    slot.customBinding->WriteReference(slot, swapped->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterial(1).GetInstanceID(), swapped->GetInstanceID());
    // The neighbouring slot must keep its material: the write goes to the bound index only.
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), first->GetInstanceID());
    // A float read on a reference curve is harmless and gives 0.
    EXPECT_EQ(slot.customBinding->ReadFloat(slot), 0.0f);

    // Past the materials: nothing written, 0 read.
    BoundCurve beyond;
    // Binding succeeds although the renderer has only two materials. The index is checked against
    // the count on each read and write, and a write past the end does not grow the list.
    ASSERT_TRUE(Bind(kRendererBindingType, "m_Materials.Array.data[5]", true, renderer, beyond));
    beyond.customBinding->WriteReference(beyond, swapped->GetInstanceID());
    EXPECT_EQ(beyond.customBinding->ReadReference(beyond), 0);
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
}

TEST_F(RendererAnimationBindingTest, MaterialValuesOverrideTheMaterialsOnTheRendererAlone)
{
    // The first material lacks the properties: reads come from the second.
    Kelto::Material* plain = NewMaterial(NewShader(kPlainShader));
    Kelto::Material* painted = NewMaterial(NewShader(kPaintShader));
    Renderer& renderer = NewRenderer({plain, painted});
    BoundCurve green, offsetZ, gloss;
    ASSERT_TRUE(Bind(kRendererMaterialBindingType, "material._Color.g", false, renderer, green));
    ASSERT_TRUE(Bind(kRendererMaterialBindingType, "material._Offset.z", false, renderer, offsetZ));
    ASSERT_TRUE(Bind(kRendererMaterialBindingType, "material._Gloss", false, renderer, gloss));
    // With no override yet, the values are the shader's defaults: green is the second component of
    // (0.2, 0.4, 0.6, 1), z the third of (1, 2, 3, 4).
    EXPECT_FLOAT_EQ(green.customBinding->ReadFloat(green), 0.4f);
    EXPECT_FLOAT_EQ(offsetZ.customBinding->ReadFloat(offsetZ), 3.0f);
    EXPECT_FLOAT_EQ(gloss.customBinding->ReadFloat(gloss), 0.75f);
    // Reading must leave no override behind, so the hash is still 0.
    EXPECT_EQ(renderer.m_CustomPropertiesHash, 0u);

    green.customBinding->WriteFloat(green, 0.9f);
    offsetZ.customBinding->WriteFloat(offsetZ, -2.0f);
    gloss.customBinding->WriteFloat(gloss, 0.125f);
    EXPECT_FLOAT_EQ(green.customBinding->ReadFloat(green), 0.9f);
    EXPECT_FLOAT_EQ(offsetZ.customBinding->ReadFloat(offsetZ), -2.0f);
    EXPECT_FLOAT_EQ(gloss.customBinding->ReadFloat(gloss), 0.125f);
    // The property block has to exist once a value has been written; the lookups below go through
    // it.
    ASSERT_NE(renderer.m_CustomProperties, nullptr);
    // The block is keyed by the registered name's index, not by the hash carried in the binding's
    // word.
    const int colorName = FastPropertyName("_Color").index;
    const float* stored = renderer.m_CustomProperties->FindVector(colorName);
    ASSERT_NE(stored, nullptr);
    // The block keeps a colour as four floats, with green at index 1. The value is stored as
    // written here; the test below covers the conversion in a linear colour space.
    EXPECT_FLOAT_EQ(stored[1], 0.9f);
    EXPECT_NE(renderer.m_CustomPropertiesHash, 0u) << "the block's hash follows its values";
    // The shared material is untouched.
    EXPECT_FLOAT_EQ(painted->GetColor(colorName).g, 0.4f);
}

TEST_F(RendererAnimationBindingTest, ColoursAreStoredLinearInALinearColourSpace)
{
    s_ColorSpace = 1;
    Renderer& renderer = NewRenderer({NewMaterial(NewShader(kPaintShader))});
    BoundCurve red;
    ASSERT_TRUE(Bind(kRendererMaterialBindingType, "material._Color.r", false, renderer, red));
    red.customBinding->WriteFloat(red, 0.5f);
    const float* stored = renderer.m_CustomProperties->FindVector(FastPropertyName("_Color").index);
    ASSERT_NE(stored, nullptr);
    // The curve's 0.5 is taken as sRGB: (0.555 / 1.055) ^ 2.4 is about 0.214, and that is what the
    // block must hold.
    EXPECT_NEAR(stored[0], std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1e-5f);
    // Reading converts back, so the curve sees the value it wrote. The tolerance allows for
    // rounding in the two conversions.
    EXPECT_NEAR(red.customBinding->ReadFloat(red), 0.5f, 1e-5f);
}

TEST_F(RendererAnimationBindingTest, ANameNeverRegisteredDoesNotBind)
{
    Renderer& renderer = NewRenderer({NewMaterial(NewShader(kPlainShader))});
    IAnimationBinding& binding = *GetCustomAnimationBindingOfType(kRendererMaterialBindingType);
    GenericBinding generic;
    // Built by hand as a float binding, kind 2 with no component. The mask keeps the hash out of
    // the four bits that hold kind and component.
    generic.attribute = (2u << 30) | (GetPropertyNameHash("_NeverSeenAnywhere") & 0x0FFFFFFFu);
    BoundCurve bound{nullptr, uint32_t(kRendererMaterialBindingType), &binding, &renderer};
    // The word carries only a hash, so binding depends on finding a registered name that matches
    // it. Without one the result is -1 and the curve is left with no target.
    EXPECT_EQ(binding.BindToTarget(renderer, generic, bound), -1);
    EXPECT_EQ(bound.targetPtr, nullptr);
}
} // namespace
