/*
 * Tests how shader property values are stored in a sheet and how a lookup falls back when the
 * sheet has no fitting value. The Get...Value functions try the given sheet, then the global
 * sheet, then the device's built-in values, and end at a default, reporting through an out
 * parameter which one answered. Binding a texture also writes the derived "_ST" and "_TexelSize"
 * vectors, and the texture keeps a user list through which later UV scale changes come back to the
 * sheet. The tests share the global sheet and the fake device, so values put there stay visible to
 * later lookups in the same test.
 */
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Shadewright;

namespace
{
class PropertySheetTest : public ShaderRuntimeTest
{
protected:
    PropertySheet& Global() { return *GetGlobalPropertySheet(); }
};

} // namespace

TEST_F(PropertySheetTest, LookupsResolveSheetGlobalBuiltinAndDefault)
{
    SheetPtr sheet(new PropertySheet());
    const int own = PropertyID("_Own");
    const int shared = PropertyID("_Shared");
    const int both = PropertyID("_Both");
    const int missing = PropertyID("_Missing");
    const int builtin = PropertyID("_Time");
    const int builtinMatrix = PropertyID("_World2Shadow");
    // The same name holds a float and a vector side by side: setting one does not disturb the
    // other, and the table below expects 1 from the float lookup but (1, 2, 3, 4) from the vector
    // lookup.
    sheet->SetFloat(own, 1);
    sheet->SetVectorXYZW(own, 1, 2, 3, 4);
    Global().SetFloat(shared, 2);
    Global().SetVectorXYZW(shared, 5, 6, 7, 8);
    sheet->SetFloat(both, 3);
    Global().SetFloat(both, 30);
    // Only a vector is set for the built-in name. A float lookup of it returns the first
    // component, which is why the table expects 9.
    Device().GetBuiltinParamValues().vectors[kShaderVecTime] = Vector4f(9, 10, 11, 12);

    const struct
    {
        int name;
        float floatValue;
        Vector4f vectorValue;
        int source;
    } cases[] = {
        {own, 1, Vector4f(1, 2, 3, 4), kValueSourceSheet},
        {shared, 2, Vector4f(5, 6, 7, 8), kValueSourceGlobal},
        {builtin, 9, Vector4f(9, 10, 11, 12), kValueSourceBuiltin},
        {-1, 0, Vector4f(0, 0, 0, 0), kValueSourceNoName},
        {missing, 0, Vector4f(0, 0, 0, 0), kValueSourceDefault},
        // A matrix name never reads the vector table.
        {builtinMatrix, 0, Vector4f(0, 0, 0, 0), kValueSourceDefault},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Begins at a value no case expects, so a lookup that failed to report its source would be
        // noticed.
        int source = -1;
        EXPECT_EQ(GetFloatValue(sheet.get(), c.name, source), c.floatValue);
        EXPECT_EQ(source, c.source);
        const Vector4f& v = GetVectorValue(sheet.get(), c.name, source);
        EXPECT_EQ(Floats(v.GetPtr(), 4), Floats(c.vectorValue.GetPtr(), 4));
        EXPECT_EQ(source, c.source);
    }
    int source = -1;
    EXPECT_EQ(GetFloatValue(sheet.get(), both, source), 3) << "the sheet before the global sheet";
    EXPECT_EQ(source, kValueSourceSheet);
    // A null sheet is allowed and simply skips the first step, so the global 30 shows through
    // where the sheet's 3 hid it.
    EXPECT_EQ(GetFloatValue(nullptr, both, source), 30) << "no sheet: the global one answers";
    EXPECT_EQ(source, kValueSourceGlobal);

    // Buffers: a zero handle counts as unset.
    sheet->SetBuffer(own, 0);
    Global().SetBuffer(own, 77);
    EXPECT_EQ(GetBufferValue(sheet.get(), own, source), 77u);
    EXPECT_EQ(source, kValueSourceGlobal);
    sheet->SetBuffer(own, 5);
    EXPECT_EQ(GetBufferValue(sheet.get(), own, source), 5u);
    EXPECT_EQ(source, kValueSourceSheet);
    // As with floats and vectors, the source tells a name of -1 from a valid name that nobody set,
    // though both give 0.
    EXPECT_EQ(GetBufferValue(sheet.get(), -1, source), 0u);
    EXPECT_EQ(source, kValueSourceNoName);
    EXPECT_EQ(GetBufferValue(sheet.get(), missing, source), 0u);
    EXPECT_EQ(source, kValueSourceDefault);
}

TEST_F(PropertySheetTest, FloatArraysFollowTheWantedCount)
{
    SheetPtr sheet(new PropertySheet());
    const int name = PropertyID("_Matrix");
    const int builtin = PropertyID("_World2Shadow");
    const float nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    float sixteen[16];
    for (int i = 0; i < 16; ++i)
        sixteen[i] = float(100 + i);
    sheet->SetFloatArray(name, 9, nine);
    // A reference into the device's own storage, so the edits below are what the built-in lookup
    // will read. The 42 makes the matrix differ from identity, which is also the default, so the
    // two results cannot be confused.
    Matrix4x4f& shadow = Device().GetBuiltinParamValues().matrices[kShaderMatWorld2Shadow];
    shadow.SetIdentity();
    shadow[12] = 42;

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The wanted count works as a minimum up to 16 and as a cap on what is returned: of nine held
    // floats, 4 wanted gives 4, while 16 wanted passes the sheet by. The default is cut to size
    // too, so a name of -1 with 8 wanted gets the first half of the identity matrix.
    const struct
    {
        int name;
        int wanted;
        const float* values;
        int count;
        int source;
    } cases[] = {
        {name, 9, nine, 9, kValueSourceSheet},
        {name, 4, nine, 4, kValueSourceSheet},
        // 16 wanted, 9 held: skipped, not used.
        {name, 16, identity, 16, kValueSourceDefault},
        // More than 16 wanted accepts any length.
        {name, 20, nine, 9, kValueSourceSheet},
        {builtin, 16, shadow.GetPtr(), 16, kValueSourceBuiltin},
        {-1, 8, identity, 8, kValueSourceNoName},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " wanting " << c.wanted);
        int count = -1;
        int source = -1;
        const float* values = GetFloatArrayValue(sheet.get(), c.name, c.wanted, count, source);
        EXPECT_EQ(source, c.source);
        // Asserted rather than expected, because the next line reads that many floats from both
        // pointers.
        ASSERT_EQ(count, c.count);
        EXPECT_EQ(Floats(values, count), Floats(c.values, c.count));
    }
    // Set only after the table has run: earlier, it would have answered the case that expects the
    // identity default. Now the sheet's nine floats are still too few for 16, and the global array
    // is found instead.
    Global().SetFloatArray(name, 16, sixteen);
    int count = 0;
    int source = 0;
    EXPECT_EQ(Floats(GetFloatArrayValue(sheet.get(), name, 16, count, source), 16), Floats(sixteen, 16));
    EXPECT_EQ(source, kValueSourceGlobal);
}

TEST_F(PropertySheetTest, FloatArrayPlacesAreReusedAndTheBufferStaysBounded)
{
    SheetPtr sheet(new PropertySheet());
    const int a = PropertyID("_A");
    const int b = PropertyID("_B");
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(i);
    // Stored first so that it takes floats 0 and 1 of the shared buffer, which puts the next array
    // at offset 2 and gives compaction a neighbour to preserve.
    sheet->SetFloatArray(b, 2, values);
    sheet->SetFloatArray(a, 16, values);
    // A reference to the stored range, so each later SetFloatArray on the same name shows up in
    // it. No new name is added to the sheet while it is in use.
    const PropertySheet::FloatArrayRange& range = *sheet->GetFloatArrays().Find(a);
    EXPECT_EQ(range.offset, 2);

    // Passing values + 4 makes the new contents 4 to 7, which differ from the 0 to 3 already at
    // that place, so a missed copy would show.
    sheet->SetFloatArray(a, 4, values + 4);
    EXPECT_EQ(range.offset, 2) << "a place holding enough floats is kept";
    EXPECT_EQ(range.count, 4);
    int count = 0;
    EXPECT_EQ(Floats(sheet->GetFloatArray(a, count), 4), Floats(values + 4, 4));

    sheet->SetFloatArray(a, 16, values);
    // Stated relative to the buffer's end, since the buffer's length may differ depending on
    // whether unused floats were squeezed out.
    EXPECT_EQ(range.offset, int32_t(sheet->GetFloatBuffer().size()) - 16) << "a bigger array moves to the end";
    EXPECT_EQ(range.count, 16);

    // Alternating sizes used to leave a dead copy behind every time.
    for (int i = 0; i < 1000; ++i)
        sheet->SetFloatArray(a, i % 2 ? 16 : 4, values);
    // Live data is at most 2 + 16 = 18 floats, and the bound allows three times that, 54. The loop
    // grows the array from 4 to 16 floats 500 times, so without compaction the buffer would run to
    // thousands.
    EXPECT_LE(sheet->GetFloatBuffer().size(), 3u * 18u);
    EXPECT_EQ(Floats(sheet->GetFloatArray(b, count), 2), Floats(values, 2)) << "compaction keeps every array";
    EXPECT_EQ(Floats(sheet->GetFloatArray(a, count), 4), Floats(values, 4));
}

TEST_F(PropertySheetTest, TexturePropertiesDeriveScaleOffsetAndTexelSize)
{
    SheetPtr sheet(new PropertySheet());
    const int mainTex = PropertyID("_MainTex");
    FakeTexture& texture = MakeTexture(7, 2, 128, 64);
    texture.info.uvScaleX = 0.5f;
    // Scale may be set before any texture is bound. The vector then holds the plain tiling, and
    // the texel size stays at all ones until a size is known.
    sheet->SetTextureScale(mainTex, 3, 1);

    const int st = PropertyID("_MainTex_ST");
    const int texelSize = PropertyID("_MainTex_TexelSize");
    EXPECT_EQ(Floats(sheet->GetVector(st).GetPtr(), 4), Floats(Vector4f(3, 1, 0, 0).GetPtr(), 4));
    EXPECT_EQ(Floats(sheet->GetVector(texelSize).GetPtr(), 4), Floats(Vector4f(1, 1, 1, 1).GetPtr(), 4));

    // The vector combines the tiling with the texture's UV scale: 3 * 0.5 = 1.5 in x. The texel
    // size becomes one over width and height, followed by width and height themselves.
    TexEnv* env = sheet->SetTexture(mainTex, AsTexture(texture));
    EXPECT_EQ(env->GetTextureID(), TextureID(7));
    EXPECT_EQ(Floats(sheet->GetVector(st).GetPtr(), 4), Floats(Vector4f(1.5f, 1, 0, 0).GetPtr(), 4));
    EXPECT_EQ(Floats(sheet->GetVector(texelSize).GetPtr(), 4),
              Floats(Vector4f(1.0f / 128, 1.0f / 64, 128, 64).GetPtr(), 4));
    ASSERT_EQ(texture.users.size(), 1u);

    // The entry points at the vector map's value: setting it is seen there.
    sheet->SetVectorXYZW(st, 9, 8, 7, 6);
    EXPECT_EQ(sheet->GetTexEnvEntry(mainTex)->scaleOffset[0], 9);

    // A texture's UV scale change reaches "_ST" and the owner material.
    sheet->SetOwnerMaterial(reinterpret_cast<Kelto::Material*>(this));
    // The tiling of 3 and 1 is kept apart from the vector, so the result is 3 * 2 = 6 and 1 * 2 =
    // 2, and the 9, 8, 7, 6 written directly above are overwritten.
    env->OnUVScaleChanged(2, 2);
    EXPECT_EQ(Floats(sheet->GetVector(st).GetPtr(), 4), Floats(Vector4f(6, 2, 0, 0).GetPtr(), 4));
    EXPECT_EQ(materialChanges, 1);

    // Binding null keeps the entry and its TexEnv, which is why env can still be asked below. The
    // texel size returns to all ones.
    sheet->SetTexture(mainTex, nullptr);
    EXPECT_TRUE(texture.users.empty()) << "unbinding leaves the texture's user list";
    EXPECT_EQ(Floats(sheet->GetVector(texelSize).GetPtr(), 4), Floats(Vector4f(1, 1, 1, 1).GetPtr(), 4));
    EXPECT_FALSE(env->HasAssignedTexture());
}

TEST_F(PropertySheetTest, BuiltinTexelSizeNamesUseTheDevicesVector)
{
    SheetPtr sheet(new PropertySheet());
    FakeTexture& texture = MakeTexture(3, 2, 16, 8);
    sheet->SetTexture(PropertyID("white"), AsTexture(texture));
    // For a built-in texture name the size goes to the device's vector, and the last check
    // confirms that the sheet gets no entry of its own for it.
    EXPECT_EQ(Floats(Device().GetBuiltinParamValues().vectors[kShaderVecWhiteTexelSize].GetPtr(), 4),
              Floats(Vector4f(1.0f / 16, 1.0f / 8, 16, 8).GetPtr(), 4));
    EXPECT_EQ(sheet->GetVectors().Find(PropertyID("white_TexelSize")), nullptr);
}

TEST_F(PropertySheetTest, DimensionMismatchIsReportedAndTheTextureStays)
{
    SheetPtr sheet(new PropertySheet());
    const int cubeProperty = PropertyID("_Cube");
    auto* env = new TexEnv();
    env->InitFromProperty("", "", 0, kTexDimCube);
    // The sheet takes over the new TexEnv, so the test does not delete it. The same holds for the
    // other AddTexEnv calls.
    sheet->AddTexEnv(cubeProperty, env);
    FakeTexture& flat = MakeTexture(5, kTexDim2D);

    // Must be alive before the assignment, or the messages would be gone by the time they are
    // checked.
    ConsoleCapture console;
    sheet->SetTexture(cubeProperty, AsTexture(flat));
    // Two separate messages are expected, one naming the property and one without it. The name
    // stands before the colon, so neither text contains the other and one message cannot satisfy
    // both checks.
    EXPECT_TRUE(console.Contains(
        "Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match"));
    EXPECT_TRUE(console.Contains("Error assigning 2D texture to cubemap texture property: Dimensions must match"));
    // The mismatch is only reported: the binding goes through, and the environment takes the
    // texture's dimension in place of the declared cube.
    EXPECT_EQ(sheet->GetTexEnv(cubeProperty)->GetTextureID(), TextureID(5));
    EXPECT_EQ(sheet->GetTexEnv(cubeProperty)->GetDimension(), kTexDim2D);
}

TEST_F(PropertySheetTest, TextureLookupsFallBackByDimension)
{
    SheetPtr sheet(new PropertySheet());
    FakeTexture& cube = MakeTexture(40, kTexDimCube);
    FakeTexture& flat = MakeTexture(41, kTexDim2D);
    FakeTexture& white = MakeTexture(42, kTexDim2D);
    FakeTexture& globalFlat = MakeTexture(43, kTexDim2D);
    Device().GetBuiltinParamValues().texEnvs[kShaderTexEnvWhite]->AssignFromTexture(AsTexture(white), nullptr, -1);

    const int holdsCube = PropertyID("_HoldsCube");
    const int defaultsWhite = PropertyID("_DefaultsWhite");
    const int defaultsGlobal = PropertyID("_DefaultsGlobal");
    const int globalOnly = PropertyID("_GlobalOnly");
    const int shadowed = PropertyID("_Shadowed");
    sheet->SetTexture(holdsCube, AsTexture(cube));
    // An environment with no texture but a default name. The lookup follows that name, here to the
    // device's white texture.
    auto* whiteEnv = new TexEnv();
    whiteEnv->InitFromProperty("white", "", 0, kTexDim2D);
    sheet->AddTexEnv(defaultsWhite, whiteEnv);
    auto* globalEnv = new TexEnv();
    // A default name may also be that of another property, in which case the lookup ends at the
    // global sheet's entry for it.
    globalEnv->InitFromProperty("_GlobalOnly", "", 0, kTexDim2D);
    sheet->AddTexEnv(defaultsGlobal, globalEnv);
    Global().SetTexture(globalOnly, AsTexture(globalFlat));
    // Leaves an entry with no texture in the sheet. It must not hide the global texture set next.
    sheet->SetTexture(shadowed, nullptr);
    Global().SetTexture(shadowed, AsTexture(flat));

    // Expected results are TexEnv pointers, so the cases check identity and not merely equal
    // contents. The table is built after all bindings, when the environments it points to exist.
    // Unlike the float, vector, array and buffer lookups, a name of -1 reports the plain default
    // source here, and the default is picked by the dimension asked for, as "black" looked up as a
    // cube shows.
    const struct
    {
        int name;
        int dimension;
        TexEnv* expected;
        int source;
    } cases[] = {
        {holdsCube, kTexDimCube, sheet->GetTexEnv(holdsCube), kValueSourceSheet},
        {holdsCube, kTexDimAny, sheet->GetTexEnv(holdsCube), kValueSourceSheet},
        // A cube map never answers a 2D look-up: on to the global sheet, then the 2D default.
        {holdsCube, kTexDim2D, GetDefaultTexEnv(kTexDim2D), kValueSourceDefault},
        {defaultsWhite, kTexDim2D, Device().GetBuiltinParamValues().texEnvs[kShaderTexEnvWhite], kValueSourceBuiltin},
        {defaultsGlobal, kTexDim2D, Global().GetTexEnv(globalOnly), kValueSourceGlobal},
        {globalOnly, kTexDim2D, Global().GetTexEnv(globalOnly), kValueSourceGlobal},
        {shadowed, kTexDim2D, Global().GetTexEnv(shadowed), kValueSourceGlobal},
        {PropertyID("white"), kTexDim2D, Device().GetBuiltinParamValues().texEnvs[kShaderTexEnvWhite],
         kValueSourceBuiltin},
        {PropertyID("black"), kTexDimCube, GetDefaultTexEnv(kTexDimCube), kValueSourceDefault},
        {-1, kTexDim3D, GetDefaultTexEnv(kTexDim3D), kValueSourceDefault},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " as dimension " << c.dimension);
        int source = -1;
        EXPECT_EQ(GetTexEnvValue(sheet.get(), c.name, c.dimension, source), c.expected);
        EXPECT_EQ(source, c.source);
    }
    // The upper end is included, so there is a default for kTexDimAny too, and each one declares
    // the dimension it is stored under.
    for (int dimension = 0; dimension <= kTexDimAny; ++dimension)
    {
        EXPECT_EQ(GetDefaultTexEnv(dimension)->GetDimension(), dimension);
        EXPECT_EQ(GetDefaultTexEnv(dimension)->GetDeclaredDimension(), dimension);
    }

    int dimension = 0;
    int texGen = 0;
    GetTexEnvDimensionAndTexGen(sheet.get(), holdsCube, dimension, texGen);
    EXPECT_EQ(dimension, kTexDimCube);
    EXPECT_EQ(texGen, 0);
    // The variables still hold the cube's values, so the two -1 results prove that a name found
    // nowhere is reported and does not leave them unchanged.
    GetTexEnvDimensionAndTexGen(sheet.get(), PropertyID("_Nothing"), dimension, texGen);
    EXPECT_EQ(dimension, -1);
    EXPECT_EQ(texGen, -1);
}

TEST_F(PropertySheetTest, CopiesOwnTheirEnvironmentsAndVectors)
{
    SheetPtr source(new PropertySheet());
    const int mainTex = PropertyID("_MainTex");
    const int color = PropertyID("_Color");
    FakeTexture& texture = MakeTexture(8);
    source->AddColorProperty(color);
    source->SetVectorXYZW(color, 1, 0, 0, 1);
    source->SetTexture(mainTex, AsTexture(texture));
    source->SetTextureScale(mainTex, 2, 2);
    const float values[3] = {1, 2, 3};
    source->SetFloatArray(PropertyID("_Array"), 3, values);

    SheetPtr copy(new PropertySheet(*source));
    EXPECT_EQ(texture.users.size(), 2u) << "the copy joins the texture's users";
    EXPECT_TRUE(copy->IsColorProperty(color));
    // The back pointer must lead to the copy. If it still led to the source, UV scale changes
    // would be written to the wrong sheet, and to a destroyed one after the reset below.
    EXPECT_EQ(copy->GetTexEnv(mainTex)->GetOwnerSheet(), copy.get());
    EXPECT_EQ(copy->GetTexEnv(mainTex)->GetTilingX(), 2);
    EXPECT_EQ(copy->GetOwnerMaterial(), nullptr);
    int count = 0;
    EXPECT_EQ(Floats(copy->GetFloatArray(PropertyID("_Array"), count), 3), Floats(values, 3));

    // The copy writes UV-scale changes into its own "_ST", and outlives the source.
    source.reset();
    // Destroying the source takes its environment off the list, so users[0] is now the copy's. Its
    // tiling of 2 times the new scale 0.5 gives the 1 expected in "_ST".
    EXPECT_EQ(texture.users.size(), 1u);
    texture.users[0]->OnUVScaleChanged(0.5f, 0.5f);
    EXPECT_EQ(Floats(copy->GetVector(PropertyID("_MainTex_ST")).GetPtr(), 4),
              Floats(Vector4f(1, 1, 0, 0).GetPtr(), 4));
    copy.reset();
    EXPECT_TRUE(texture.users.empty());
}

TEST_F(PropertySheetTest, PlainReadsAndMemoryEstimate)
{
    SheetPtr sheet(new PropertySheet());
    const int color = PropertyID("_Color");
    sheet->AddColorProperty(color);
    EXPECT_TRUE(sheet->IsColorProperty(color));
    EXPECT_FALSE(sheet->HasProperty(color)) << "a colour mark alone is no property";
    // Writing one component creates the whole vector, with the other three at zero.
    sheet->SetVectorComponent(color, 2, 0.5f);
    EXPECT_TRUE(sheet->HasProperty(color));
    EXPECT_EQ(Floats(sheet->GetVector(color).GetPtr(), 4), Floats(Vector4f(0, 0, 0.5f, 0).GetPtr(), 4));
    EXPECT_EQ(sheet->GetFloat(color), 0) << "plain reads do not look past their own map";
    EXPECT_EQ(sheet->GetTexEnv(color), nullptr);

    SheetPtr sized(new PropertySheet());
    // Sizes are compared with an empty sheet, so the test does not depend on the fixed size of the
    // object.
    const size_t base = sized->GetMemorySize();
    sized->SetFloat(1, 1);
    sized->AddColorProperty(2);
    sized->SetVectorXYZW(2, 0, 0, 0, 0);
    const float four[4] = {};
    sized->SetFloatArray(3, 4, four);
    sized->SetBuffer(4, 9);
    // The terms follow the calls above: 8 for the float, 8 for the colour mark, 20 for the vector,
    // 12 for the array's entry plus 16 for its four floats, and 12 for the buffer, 76 in all.
    EXPECT_EQ(sized->GetMemorySize(), base + 8 + 8 + 20 + 12 + 16 + 12);
}

TEST_F(PropertySheetTest, TexturesWithoutTextureObjectsAndWithScaleOffset)
{
    SheetPtr sheet(new PropertySheet());
    const int lightBuffer = PropertyID("_LightBuffer");
    // With only an ID there is no texture object to ask, so the caller supplies size, texel size
    // and UV scale. The texel size is stored as given, negative sign included, not worked out from
    // 320 and 240.
    TexEnv* env = sheet->SetTextureWithSize(lightBuffer, TextureID(70), 320, 240, 1.0f / 320, -1.0f / 240, 0.5f, 1);
    EXPECT_EQ(env->GetTextureID(), TextureID(70));
    EXPECT_EQ(env->GetDimension(), kTexDim2D);
    EXPECT_EQ(Floats(sheet->GetVector(PropertyID("_LightBuffer_TexelSize")).GetPtr(), 4),
              Floats(Vector4f(1.0f / 320, -1.0f / 240, 320, 240).GetPtr(), 4));
    EXPECT_EQ(Floats(sheet->GetVector(PropertyID("_LightBuffer_ST")).GetPtr(), 4),
              Floats(Vector4f(0.5f, 1, 0, 0).GetPtr(), 4));
    sheet->SetTextureWithSize(lightBuffer, TextureID(), 1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(env->HasAssignedTexture()) << "ID 0 unbinds";

    FakeTexture& texture = MakeTexture(71);
    const int detail = PropertyID("_Detail");
    // Scale and offset arrive in one call and land in "_ST" in that order: x and y hold the scale,
    // z and w the offset.
    env = sheet->SetTextureWithScaleOffset(detail, AsTexture(texture), 4, 2, 0.5f, 0.25f);
    EXPECT_EQ(Floats(sheet->GetVector(PropertyID("_Detail_ST")).GetPtr(), 4),
              Floats(Vector4f(4, 2, 0.5f, 0.25f).GetPtr(), 4));
    // Components count from zero in the same layout, so 3 is the y offset, stored in w.
    sheet->SetTextureScaleOffsetComponent(detail, 3, 0.75f);
    EXPECT_EQ(sheet->GetVector(PropertyID("_Detail_ST")).w, 0.75f);
    // The sheet's own environment is returned, with no dimension having to match.
    EXPECT_EQ(GetTexEnvAnyDimension(detail, sheet.get()), env);
}
