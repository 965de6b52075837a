/*
 * Checks how built-in shader parameters are named, stored and computed. Names are resolved in two
 * ways: as global property ids that carry a kind and a list position, and as per-instance entries
 * recorded in a BuiltinShaderParamIndices. The value tests start from a Reset of
 * BuiltinShaderParamValues, because SetupVertexLight reads the view matrix from that block and
 * writes its results back into it. The projection test needs no such state and works on plain
 * matrices changed in place.
 */
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Property names live in state shared by the whole process, so tests that look them up use this
// fixture to start and finish with none registered. Tests that touch only local index or value
// blocks use plain TEST.
class BuiltinPropertyNames : public ::testing::Test
{
protected:
    void SetUp() override { ReleasePropertyNames(); }
    void TearDown() override { ReleasePropertyNames(); }
};

// Compares within an absolute 1e-5, since rotated vectors and cosines are rarely exact in float.
// The text in what is the only hint to which vector failed, because the reported line is inside
// this helper.
void ExpectVector(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-5f) << what;
}

// A view that turns +x into +y (90 degrees about z) and then moves by
// (10, 20, 30), so that positions and directions transform differently.
Matrix4x4f MakeView()
{
    Matrix4x4f view;
    view.SetIdentity();
    // Storage is column by column: elements 0 and 1 start the image of +x, which is (0, 1, 0), and
    // elements 4 and 5 start the image of +y, which is (-1, 0, 0). Elements 12 to 14 hold the
    // translation.
    view[0] = 0;
    view[1] = 1;
    view[4] = -1;
    view[5] = 0;
    view[12] = 10;
    view[13] = 20;
    view[14] = 30;
    return view;
}
} // namespace

TEST_F(BuiltinPropertyNames, PropertyIdsOfBuiltinNamesCarryKindAndPosition)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    const uint32_t vector = FastPropertyName::kBuiltinVector;
    const uint32_t matrix = FastPropertyName::kBuiltinMatrix;
    const uint32_t texEnv = FastPropertyName::kBuiltinTexture;
    // An id is the kind bits combined with the entry's position in that kind's list. Three
    // spellings share the first shadow matrix, while a digit in a name moves the position: light2
    // gives kShaderVecLightPosition0 + 2.
    const Case cases[] = {
        {"kelto_World2Shadow", matrix | kShaderMatWorld2Shadow},
        {"kelto_World2Shadow0", matrix | kShaderMatWorld2Shadow},
        {"_World2Shadow", matrix | kShaderMatWorld2Shadow},
        {"kelto_World2Shadow3", matrix | (kShaderMatWorld2Shadow + 3)},
        {"glstate_light2_position", vector | (kShaderVecLightPosition0 + 2)},
        {"_ProjectionParams", vector | kShaderVecProjectionParams},
        {"_glesFogParams", vector | kShaderVecFFFogParams},
        {"kelto_RandomRotation16", texEnv | kShaderTexEnvRandomRotation16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(FastPropertyName(c.name).index), c.id) << c.name;

    // Names in no list, instance values among them, are ordinary properties.
    for (const char* name : {"_MainTex", "glstate_matrix_mvp", "kelto_Scale"})
    {
        const FastPropertyName property(name);
        // The lookup must still yield a usable index, so -1 is ruled out first. With all bits set,
        // -1 would also fail the kind test below, but with a less telling message.
        EXPECT_NE(property.index, -1) << name;
        EXPECT_EQ(uint32_t(property.index) & FastPropertyName::kKindMask, 0u) << name;
    }
}

TEST(BuiltinShaderParams, InstanceEntriesAreRegisteredByName)
{
    // A location of -1 marks an entry the shader does not use, and HasAny must report false while
    // every entry is in that state.
    BuiltinShaderParamIndices indices;
    EXPECT_FALSE(indices.HasAny());
    for (const BuiltinMatrixParamIndex& m : indices.matrices)
    {
        EXPECT_EQ(m.location, -1);
        EXPECT_EQ(m.rows, 0);
        EXPECT_EQ(m.columns, 0);
        EXPECT_EQ(m.constantBuffer, -1);
    }

    // The numbers after the name are location, rows and columns, then the constant buffer, with -1
    // for none. The vector call has no row count.
    EXPECT_TRUE(RegisterBuiltinInstanceMatrix(indices, "_glesNormalMatrix", 7, 3, 3, -1));
    EXPECT_TRUE(RegisterBuiltinInstanceMatrix(indices, "glstate_matrix_texture2", 9, 4, 4, 12));
    EXPECT_TRUE(RegisterBuiltinInstanceVector(indices, "kelto_Scale", 4, 4, -1));
    const BuiltinMatrixParamIndex& normal = indices.matrices[kShaderInstanceMatNormalMatrix];
    EXPECT_EQ(normal.location, 7);
    EXPECT_EQ(normal.rows, 3);
    EXPECT_EQ(normal.columns, 3);
    // The digit in glstate_matrix_texture2 selects the slot two after kShaderInstanceMatTexture0,
    // so consecutive texture matrices need consecutive enum values.
    const BuiltinMatrixParamIndex& texture2 = indices.matrices[kShaderInstanceMatTexture0 + 2];
    EXPECT_EQ(texture2.location, 9);
    EXPECT_EQ(texture2.constantBuffer, 12);
    EXPECT_EQ(indices.vectors[kShaderInstanceVecScale].location, 4);
    EXPECT_EQ(indices.vectors[kShaderInstanceVecScale].columns, 4);
    EXPECT_TRUE(indices.HasAny());

    // Other names change nothing, whichever list they belong to.
    const BuiltinShaderParamIndices before = indices;
    // Each refused name fails differently: kelto_MatrixV is no instance matrix, kelto_Scale is an
    // instance value but a vector, _Time is no instance vector, and null is refused without being
    // read.
    EXPECT_FALSE(RegisterBuiltinInstanceMatrix(indices, "kelto_MatrixV", 1, 4, 4, -1));
    EXPECT_FALSE(RegisterBuiltinInstanceMatrix(indices, "kelto_Scale", 1, 4, 4, -1));
    EXPECT_FALSE(RegisterBuiltinInstanceVector(indices, "_Time", 1, 4, -1));
    EXPECT_FALSE(RegisterBuiltinInstanceMatrix(indices, nullptr, 1, 4, 4, -1));
    EXPECT_EQ(indices.matrices[kShaderInstanceMatMVP].location, -1);
    EXPECT_EQ(indices.vectors[0].location, before.vectors[0].location);
}

TEST(BuiltinShaderParams, ResetZeroesValuesAndPointsLightsAlongX)
{
    BuiltinShaderParamValues values;
    values.Reset();
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        // The eight light positions reset to (1, 0, 0, 0) instead of zero. With w = 0 that is a
        // direction, so an unused light still has a vector of length one.
        const bool lightPosition = i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 8;
        ExpectVector(values.vectors[i], Vector4f(lightPosition ? 1.0f : 0.0f, 0, 0, 0), "vector");
    }
    for (const Matrix4x4f& m : values.matrices)
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(m[e], 0.0f);
    ExpectVector(values.instanceVectors[kShaderInstanceVecScale], Vector4f(0, 0, 0, 0), "scale");
}

TEST(BuiltinShaderParams, VertexLightsInViewSpace)
{
    // A 90 degree cone is measured from its axis, so the expected values use the half angle, 45
    // degrees, and the quarter angle, 22.5 degrees.
    const float cos45 = std::cos(3.1415927f / 4.0f);
    const float cos22 = std::cos(3.1415927f / 8.0f);
    struct Case
    {
        const char* what;
        VertexLightRecord light;
        Vector4f position, spotDirection, atten;
    };
    // Each record sets only what its case needs and relies on the record's defaults for the rest.
    // The spot leaves its position alone and is expected at the view's translation, (10, 20, 30).
    VertexLightRecord directional;
    directional.type = kVertexLightDirectional;
    directional.position[0] = 1; // shining along +x
    directional.range = 7;
    directional.quadAtten = 0.1f;
    VertexLightRecord point;
    point.type = kVertexLightPoint;
    point.position[0] = 1;
    point.position[1] = 2;
    point.position[2] = 3;
    point.range = 5;
    point.quadAtten = 2;
    VertexLightRecord spot;
    spot.type = kVertexLightSpot;
    spot.spotDirection[0] = 0;
    spot.spotDirection[1] = 1;
    spot.spotDirection[2] = 0;
    spot.spotAngle = 90;
    spot.range = 2;
    spot.quadAtten = 0.5f;
    // At 1e-6 degrees both cosines round to 1 in float, so their difference is 0. The expected
    // scale is then 1 rather than the result of a division by zero.
    VertexLightRecord needle = spot; // a cone too narrow to tell its two cosines apart
    needle.spotAngle = 1e-6f;
    // Directions are rotated and negated: +x becomes +y, then (0, -1, 0) with w = 0. Points also
    // take the translation: (1, 2, 3) gives (-2 + 10, 1 + 20, 3 + 30) = (8, 21, 33) with w = 1.
    // Attenuation holds the outer cosine, the cone scale, quadAtten and the squared range, with -1
    // and 1 in the first two for lights without a cone.
    const Case cases[] = {
        {"directional", directional, Vector4f(0, -1, 0, 0), Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 0.1f, 49)},
        {"point", point, Vector4f(8, 21, 33, 1), Vector4f(0, 0, 1, 0), Vector4f(-1, 1, 2, 25)},
        {"90 degree spot", spot, Vector4f(10, 20, 30, 1), Vector4f(1, 0, 0, 0),
         Vector4f(cos45, 1.0f / (cos22 - cos45), 0.5f, 4)},
        {"needle spot", needle, Vector4f(10, 20, 30, 1), Vector4f(1, 0, 0, 0), Vector4f(1, 1, 0.5f, 4)},
    };
    for (const Case& c : cases)
    {
        BuiltinShaderParamValues values;
        values.Reset();
        // The view has to be in place before SetupVertexLight runs, as the light is transformed at
        // that moment. It must also follow Reset, which zeroes the matrices.
        values.matrices[kShaderMatView] = MakeView();
        VertexLightRecord light = c.light;
        light.color[0] = 1;
        light.color[1] = 0.5f;
        light.color[2] = 0.25f;
        light.color[3] = 1;
        SetupVertexLight(values, 3, light);
        SCOPED_TRACE(c.what);
        ExpectVector(values.vectors[kShaderVecLightColor0 + 3], Vector4f(1, 0.5f, 0.25f, 1), "colour");
        ExpectVector(values.vectors[kShaderVecLightPosition0 + 3], c.position, "position");
        ExpectVector(values.vectors[kShaderVecSpotDirection0 + 3], c.spotDirection, "spot direction");
        ExpectVector(values.vectors[kShaderVecLightAtten0 + 3], c.atten, "attenuation");
        // Slot 2 still holds the (1, 0, 0, 0) from Reset, which shows that writing light 3 does
        // not spill into its neighbour.
        ExpectVector(values.vectors[kShaderVecLightPosition0 + 2], Vector4f(1, 0, 0, 0), "other lights untouched");
    }
    EXPECT_FLOAT_EQ(cos45, std::sqrt(0.5f));
}

TEST(BuiltinShaderParams, DeviceProjectionForEachConvention)
{
    Matrix4x4f projection;
    // Sixteen different values make a swapped row or column visible. They are small integers, so
    // halving and adding them is exact and the checks can use plain equality.
    for (int i = 0; i < 16; ++i)
        projection[i] = float(i + 1); // element (r, c) = 4c + r + 1

    Matrix4x4f gl = projection;
    // The function overwrites its argument, so each convention gets its own copy. The first flag
    // selects GL conventions and the second asks for a flip.
    CalculateDeviceProjectionMatrix(gl, true, true);
    EXPECT_EQ(gl, projection) << "GL conventions keep the matrix, flipped or not";

    Matrix4x4f zeroToOne = projection;
    CalculateDeviceProjectionMatrix(zeroToOne, false, false);
    Matrix4x4f flipped = projection;
    CalculateDeviceProjectionMatrix(flipped, false, true);
    for (int c = 0; c < 4; ++c)
    {
        const float row1 = projection.Get(1, c);
        // New depth row = half of row 2 plus half of row 3. In column 0 that is 0.5 * 3 + 0.5 * 4
        // = 3.5, and it is the same with or without a flip.
        const float row2 = 0.5f * projection.Get(2, c) + 0.5f * projection.Get(3, c);
        EXPECT_EQ(zeroToOne.Get(0, c), projection.Get(0, c));
        EXPECT_EQ(zeroToOne.Get(1, c), row1);
        EXPECT_EQ(zeroToOne.Get(2, c), row2) << "depth maps from -1..1 to 0..1";
        EXPECT_EQ(zeroToOne.Get(3, c), projection.Get(3, c));
        EXPECT_EQ(flipped.Get(1, c), -row1) << "a flip negates row 1";
        EXPECT_EQ(flipped.Get(2, c), row2);
    }
}
