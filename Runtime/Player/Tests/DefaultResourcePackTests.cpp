// The default resources pack as the data builder writes it from
// Content/Builtin: every object of the pack is found by (name, class) with no
// message, the hidden shaders by name through the script mapper, two builds
// give the same bytes, the light shapes enclose the volumes the lighting
// phase scales them to, the primitives face outward, the spot cookie fades
// to nothing at its rim and the default font renders text, with DejaVu Sans
// behind it for what Liberation Sans lacks.
#include "Runtime/Managers/BuiltinResourceManager.h"

#include "Runtime/Player/Tests/SettingsTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Rendering/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Objects/ClassIDs.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The content folder is fixed by a macro when the tests are built, so the path does not depend on
// the working directory.
std::string PackDescriptionPath() { return std::string(KELTO_CONTENT_FOLDER) + "/Builtin/DefaultResources.json"; }

// Loads the pack's description (and extra, a description of more files of
// the same build) into builder.
void LoadPack(DataBuilder& builder, const char* extra = nullptr)
{
    // A fatal assertion only leaves this helper, not the test that called it. Callers therefore
    // wrap it, or InstallPack around it, in ASSERT_NO_FATAL_FAILURE.
    std::string error;
    ASSERT_TRUE(LoadJsonDescriptionFile(PackDescriptionPath(), builder, error)) << error;
    if (extra)
    {
        // Both descriptions go into one builder, so objects in the extra files can refer to
        // shaders of the pack.
        ASSERT_TRUE(LoadJsonDescription(extra, builder, error)) << error;
    }
}

// Name and class together identify an object: "Arial.ttf" appears three times, as a font, a
// material and a texture.
struct PackEntry
{
    const char* name;
    int32_t classID;
    const char* shaderName; // the name a shader declares; null for other classes
};

// What the pack holds; the other names of the built-in table (the GUI skin
// and its textures, the script placeholders...) wait for their own classes.
const PackEntry kPackEntries[] = {
    {"Internal-ErrorShader.shader", ClassID::Shader, "Hidden/InternalErrorShader"},
    {"Shadow-ScreenBlur.shader", ClassID::Shader, "Hidden/Shadow-ScreenBlur"},
    {"Camera-DepthTexture.shader", ClassID::Shader, "Hidden/Camera-DepthTexture"},
    {"Camera-DepthNormalTexture.shader", ClassID::Shader, "Hidden/Camera-DepthNormalTexture"},
    {"Internal-PrePassLighting.shader", ClassID::Shader, "Hidden/Internal-PrePassLighting"},
    {"Internal-PrePassCollectShadows.shader", ClassID::Shader, "Hidden/Internal-PrePassCollectShadows"},
    {"Internal-CombineDepthNormals.shader", ClassID::Shader, "Hidden/Internal-CombineDepthNormals"},
    {"Internal-BlitCopy.shader", ClassID::Shader, "Hidden/BlitCopy"},
    {"Shadow-ScreenBlurRotated.shader", ClassID::Shader, "Hidden/Shadow-ScreenBlurRotated"},
    {"Internal-Clear.shader", ClassID::Shader, "Hidden/Internal-Clear"},
    {"Internal-Flare.shader", ClassID::Shader, "Hidden/Internal-Flare"},
    {"Internal-Halo.shader", ClassID::Shader, "Hidden/Internal-Halo"},
    {"Internal-GUITextureClip.shader", ClassID::Shader, "Hidden/Internal-GUITextureClip"},
    {"Internal-GUITextureClipText.shader", ClassID::Shader, "Hidden/Internal-GUITextureClipText"},
    {"Internal-GUITexture.shader", ClassID::Shader, "Hidden/Internal-GUITexture"},
    {"Internal-GUITextureBlit.shader", ClassID::Shader, "Hidden/Internal-GUITextureBlit"},
    {"Font.shader", ClassID::Shader, "GUI/Text Shader"},
    {"Sprites-Default.shader", ClassID::Shader, "Sprites/Default"},
    {"Soft.psd", ClassID::Texture2D, nullptr},
    {"Sprites-Default.mat", ClassID::Material, nullptr},
    {"Font.mat", ClassID::Material, nullptr},
    {"Arial.ttf", ClassID::Font, nullptr},
    {"Arial.ttf", ClassID::Material, nullptr},
    {"Arial.ttf", ClassID::Texture2D, nullptr},
    {"Sphere.fbx", ClassID::Mesh, nullptr},
    {"Cube.fbx", ClassID::Mesh, nullptr},
    {"Cylinder.fbx", ClassID::Mesh, nullptr},
    {"Plane.fbx", ClassID::Mesh, nullptr},
    {"Capsule.fbx", ClassID::Mesh, nullptr},
    {"New-Cylinder.fbx", ClassID::Mesh, nullptr},
    {"New-Sphere.fbx", ClassID::Mesh, nullptr},
    {"New-Capsule.fbx", ClassID::Mesh, nullptr},
    {"New-Plane.fbx", ClassID::Mesh, nullptr},
    {"Quad.fbx", ClassID::Mesh, nullptr},
    {"icosphere.fbx", ClassID::Mesh, nullptr},
    {"icosahedron.fbx", ClassID::Mesh, nullptr},
    {"pyramid.fbx", ClassID::Mesh, nullptr},
};

// A copy of a mesh's positions and triangle list, with three indices per triangle, for the
// geometric checks below.
struct MeshGeometry
{
    std::vector<Vector3f> positions;
    std::vector<int32_t> triangles;

    // Corner 1 of triangle 2 reads index entry 2 * 3 + 1 = 7. Neither argument is checked.
    Vector3f Corner(size_t triangle, int corner) const { return positions[triangles[triangle * 3 + corner]]; }
    // The front (clockwise) side's direction.
    Vector3f FaceNormal(size_t triangle) const
    {
        // The length is twice the triangle's area, not 1. A triangle without area gives zero and
        // so fails the tests that ask for a positive dot product.
        return Cross(Corner(triangle, 1) - Corner(triangle, 0), Corner(triangle, 2) - Corner(triangle, 0));
    }
    size_t TriangleCount() const { return triangles.size() / 3; }
};

MeshGeometry GeometryOf(const Mesh& mesh)
{
    MeshGeometry geometry;
    // GetVertices writes through a bare pointer, so the room for all vertices must exist first.
    geometry.positions.resize(mesh.GetVertexCount());
    mesh.GetVertices(geometry.positions.data());
    mesh.GetTriangles(geometry.triangles, 0);
    return geometry;
}

// Whether point lies on the inner side of every face plane of a convex mesh.
bool InsideConvex(const MeshGeometry& geometry, const Vector3f& point)
{
    for (size_t t = 0; t < geometry.TriangleCount(); ++t)
    {
        // With a unit normal the dot product is the distance from the plane, so 1e-5 is a
        // tolerance in length that lets points on a face count as inside. Any corner would do, as
        // all three lie in the plane.
        const Vector3f n = Normalize(geometry.FaceNormal(t));
        if (Dot(n, point - geometry.Corner(t, 0)) > 1e-5f)
            return false;
    }
    return true;
}

// Points spread evenly over the unit sphere.
std::vector<Vector3f> UnitSpherePoints(int count)
{
    std::vector<Vector3f> points;
    // The golden angle, about 2.4 radians: successive points turn by it and never line up in
    // columns.
    const float golden = 3.14159265f * (3 - std::sqrt(5.0f));
    for (int i = 0; i < count; ++i)
    {
        // Equal steps in height cut a sphere into bands of equal area, which makes the spread
        // even. The half step avoids the poles: with 500 points y runs from 0.998 to -0.998, so
        // the square root never sees a negative number.
        const float y = 1 - 2 * (float(i) + 0.5f) / float(count), r = std::sqrt(1 - y * y);
        points.push_back(Vector3f(r * std::cos(golden * float(i)), y, r * std::sin(golden * float(i))));
    }
    return points;
}

// The unit cone: its rim at z = 1, rings down its side to the apex, and its base disc.
std::vector<Vector3f> UnitConePoints()
{
    std::vector<Vector3f> points;
    for (int ring = 0; ring <= 8; ++ring)
    {
        // Nine rings from the apex at z = 0 to the rim at z = 1, the radius equal to z. Ring 4 has
        // z = 0.5 and radius 0.5.
        const float z = float(ring) / 8;
        for (int s = 0; s < 64; ++s)
        {
            const float angle = 2 * 3.14159265f * float(s) / 64;
            points.push_back(Vector3f(z * std::cos(angle), z * std::sin(angle), z));
            // The same circle moved to z = 1 covers the base disc; ring 0 gives its centre. In all
            // there are 9 * 64 * 2 = 1152 points, repeats at the apex and the centre included.
            points.push_back(Vector3f(z * std::cos(angle), z * std::sin(angle), 1));
        }
    }
    return points;
}

// Gives each test a recording null device, the shader system and the built-in look-up, on top of
// the data folder from the base fixture. A test calls InstallPack first and then fetches objects
// with Builtin.
class DefaultResourcePackTest : public SettingsTest
{
protected:
    // The base fixture comes first, and the device is set before the shader system is initialised.
    void SetUp() override
    {
        SettingsTest::SetUp();
        InitGraphicsCaps();
        m_Device = std::make_unique<RecordingNullGfxDevice>();
        SetGfxDevice(m_Device.get());
        InitializeShadewright();
        // As the player wires it: shader assets find their error and clear
        // shaders among the built-in resources.
        m_SavedAssets = GetShaderAssetServices();
        ShaderAssetServices assets;
        assets.getBuiltinResource = &GetBuiltinResourceByName;
        SetShaderAssetServices(assets);
    }
    // The built-in table and the loaded data go first, then the shaders, while the device is still
    // set. The base fixture is torn down last.
    void TearDown() override
    {
        GetBuiltinResourceManager().Clear();
        m_Data.reset();
        Shader::CleanupShaders();
        SetShaderAssetServices(m_SavedAssets);
        // The global device pointer is cleared before its owner frees the device, so it never
        // dangles.
        SetGfxDevice(nullptr);
        m_Device.reset();
        // The font test changes a capability flag, so the capabilities are initialised again
        // before the next fixture sees them.
        InitGraphicsCaps();
        SettingsTest::TearDown();
    }

    // Writes the pack (and extra) into the data folder and fills the table
    // over it, as the player's start-up does.
    void InstallPack(const char* extra = nullptr)
    {
        DataBuilder builder;
        LoadPack(builder, extra);
        ASSERT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
        // The resource library's logical name is pointed at the file just written. Both steps must
        // come before the table is initialised, so that look-ups read this pack.
        GetPersistentManager()->SetPathRemap("library/kelto default resources",
                                             AppendPathName(m_Data->Path(), kDefaultResourcesFileName));
        InitializeBuiltinResources();
    }
    // The cast is unchecked, so T must be the C++ class of classID. A missing object comes back as
    // null without failing the test; each found one is registered for destruction.
    template<class T>
    T* Builtin(int32_t classID, const char* name)
    {
        Object* object = GetBuiltinResource(classID, name);
        if (object)
            m_Data->DestroyLater(object->GetInstanceID());
        return static_cast<T*>(object);
    }

    // Owns the device; the global pointer set in SetUp only borrows it.
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
    // The services found at SetUp, put back in TearDown.
    ShaderAssetServices m_SavedAssets;
};
} // namespace

// Fetches each table entry and checks its class and, for shaders, the declared name, then follows
// the links from materials to shaders.
TEST_F(DefaultResourcePackTest, EveryObjectIsFoundByNameAndClassWithoutAMessage)
{
    ASSERT_NO_FATAL_FAILURE(InstallPack());
    // Capturing starts after the pack is installed, so the count at the end covers the look-ups
    // and not the build.
    ConsoleCapture console;
    for (const PackEntry& entry : kPackEntries)
    {
        SCOPED_TRACE(entry.name);
        Object* object = Builtin<Object>(entry.classID, entry.name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassID(), entry.classID);
        if (entry.shaderName)
        {
            const Shader& shader = *static_cast<Shader*>(object);
            EXPECT_EQ(shader.GetShaderName(), entry.shaderName);
            // The error shader's own form is the shared error form, so it
            // answers unsupported once it is the error shader.
            if (std::string(entry.name) != "Internal-ErrorShader.shader")
            {
                EXPECT_TRUE(shader.IsSupported());
            }
        }
    }
    // The sprite material draws with the sprite shader.
    Kelto::Material* sprites = Builtin<Kelto::Material>(ClassID::Material, "Sprites-Default.mat");
    ASSERT_NE(sprites, nullptr);
    // Pointer equality shows that the material refers to the pack's own shader object, not to a
    // second copy.
    EXPECT_EQ(sprites->GetShader(), Builtin<Shader>(ClassID::Shader, "Sprites-Default.shader"));
    // GUI texts without a material draw with a copy of the font material.
    Kelto::Material* font = Builtin<Kelto::Material>(ClassID::Material, "Font.mat");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetShader(), Builtin<Shader>(ClassID::Shader, "Font.shader"));
    // The clear shader keeps one pass per combination of the three clear flags.
    Shader* clear = Shader::GetClearShader();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->GetShaderName(), "Hidden/Internal-Clear");
    ASSERT_NE(clear->GetRuntimeShader(), nullptr);
    // Three flags that are each on or off give 2 * 2 * 2 = 8 passes.
    EXPECT_EQ(clear->GetRuntimeShader()->GetActiveSubShader().GetPassCount(), 8);
    Shader* error = Shader::GetErrorShader();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetShaderName(), "Hidden/InternalErrorShader");
    // This also covers the clear and error shader look-ups above; a single message from any of
    // them fails the test.
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}

// Looks shaders up by the name they declare and compares them with the objects found by file name,
// so both routes must lead to the same object.
TEST_F(DefaultResourcePackTest, HiddenShadersAreMappedByNameInTheSameBuild)
{
    // A script mapper of "mainData" that asks for every shader of the build,
    // as the sample data's does.
    ASSERT_NO_FATAL_FAILURE(InstallPack(R"({ "files": [ { "name": "mainData", "objects": [
        { "id": 1, "class": "ScriptMapper", "mapShaders": true } ] } ] })"));
    ScriptMapper* mapper = Load<ScriptMapper>("mainData", 1);
    ASSERT_NE(mapper, nullptr);
    for (const PackEntry& entry : kPackEntries)
    {
        // Only shader entries carry a declared name; the mapper has nothing to find for the rest.
        if (!entry.shaderName)
            continue;
        Shader* found = mapper->FindShader(entry.shaderName);
        EXPECT_EQ(found, Builtin<Shader>(ClassID::Shader, entry.name)) << entry.shaderName;
    }
}

// The settings object is described without any shader list, so what it carries must have been
// filled in by the build.
TEST_F(DefaultResourcePackTest, GraphicsSettingsCarryTheHiddenShadersOfTheSameBuild)
{
    ASSERT_NO_FATAL_FAILURE(InstallPack(R"({ "files": [ { "name": "mainData", "objects": [
        { "id": 1, "class": "GraphicsSettings" } ] } ] })"));
    GraphicsSettings* settings = Load<GraphicsSettings>("mainData", 1);
    ASSERT_NE(settings, nullptr);
    std::vector<Shader*> included;
    // References are resolved to pointers once, so each entry below can be compared by identity.
    for (const PPtr<Shader>& shader : settings->GetAlwaysIncludedShaders())
        included.push_back(shader.Dereference());
    size_t hidden = 0;
    for (const PackEntry& entry : kPackEntries)
    {
        if (!entry.shaderName)
            continue;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "Hidden/BlitCopy" passes and "Sprites/Default" does not.
        const bool isHidden = std::string(entry.shaderName).rfind("Hidden/", 0) == 0;
        hidden += isHidden;
        Shader* shader = Builtin<Shader>(ClassID::Shader, entry.name);
        // A hidden shader must appear exactly once, so duplicates fail as well as gaps; "GUI/Text
        // Shader" and "Sprites/Default" must not appear.
        EXPECT_EQ(std::count(included.begin(), included.end(), shader), isHidden ? 1 : 0) << entry.shaderName;
    }
    // With each hidden shader counted once, equal totals mean the list holds nothing the table
    // does not know.
    EXPECT_EQ(included.size(), hidden);
    // Matches the 16 hidden names in the table now, so a table that lost entries cannot make the
    // checks above pass with little to compare.
    EXPECT_GE(hidden, 16u);
}

// Each build gets its own builder in its own scope, so the second cannot reuse anything the first
// one collected.
TEST_F(DefaultResourcePackTest, TwoBuildsWriteIdenticalBytes)
{
    std::vector<uint8_t> first, second;
    {
        DataBuilder builder;
        ASSERT_NO_FATAL_FAILURE(LoadPack(builder));
        ASSERT_TRUE(builder.BuildFile(kDefaultResourcesFileName, first)) << builder.GetError();
    }
    {
        DataBuilder builder;
        ASSERT_NO_FATAL_FAILURE(LoadPack(builder));
        ASSERT_TRUE(builder.BuildFile(kDefaultResourcesFileName, second)) << builder.GetError();
    }
    // Two empty results would also be equal, so the size is checked first.
    EXPECT_GT(first.size(), 1000u);
    // A plain truth test keeps a failure from printing both files byte by byte.
    EXPECT_TRUE(first == second);
}

// Checks each light shape three ways: it holds sample points of its unit volume, its faces point
// outward and its vertices stay close enough that little is wasted.
TEST_F(DefaultResourcePackTest, LightShapesEncloseTheirUnitVolumesTightly)
{
    ASSERT_NO_FATAL_FAILURE(InstallPack());
    const struct
    {
        const char* name;
        std::vector<Vector3f> volume; // points the shape must hold
        // The pyramid needs a point away from the origin. Its apex side touches the origin, where
        // a face plane through that point would give a dot product of 0 and not a positive one.
        Vector3f inside;              // a point inside, to tell outward faces
        // The limits sit just above tight fits. A regular icosahedron around the unit sphere has
        // its corners at about 1.258, under 1.3; a square base around the cone's unit rim has
        // corners like (1, 1, 1) at about 1.732, under 1.75.
        float farthest;               // no vertex farther from the origin
    } shapes[] = {
        {"icosahedron.fbx", UnitSpherePoints(500), Vector3f(0, 0, 0), 1.3f},
        {"icosphere.fbx", UnitSpherePoints(500), Vector3f(0, 0, 0), 1.05f},
        {"pyramid.fbx", UnitConePoints(), Vector3f(0, 0, 0.5f), 1.75f},
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        Mesh* mesh = Builtin<Mesh>(ClassID::Mesh, shape.name);
        ASSERT_NE(mesh, nullptr);
        const MeshGeometry geometry = GeometryOf(*mesh);
        // Four triangles are the fewest that can close a volume. The check also stops an empty
        // mesh from passing the loops below, since InsideConvex is true when there are no faces.
        ASSERT_GE(geometry.TriangleCount(), 4u);
        for (const Vector3f& point : shape.volume)
            ASSERT_TRUE(InsideConvex(geometry, point)) << point.x << ", " << point.y << ", " << point.z;
        // The vector from the inside point to a face must agree with the face's normal; a triangle
        // with reversed winding gives a negative value.
        for (size_t t = 0; t < geometry.TriangleCount(); ++t)
            EXPECT_GT(Dot(geometry.FaceNormal(t), geometry.Corner(t, 0) - shape.inside), 0) << "triangle " << t;
        for (const Vector3f& p : geometry.positions)
            EXPECT_LE(Magnitude(p), shape.farthest);
    }
}

// Checks the channels, bounds and winding of the primitive meshes, with separate rules for closed
// and flat shapes.
TEST_F(DefaultResourcePackTest, PrimitivesFaceOutwardWithNormalsAndTextureCoordinates)
{
    ASSERT_NO_FATAL_FAILURE(InstallPack());
    const struct
    {
        const char* name;
        // The bounds run from minus this to plus this, so the cylinder's (0.5, 1, 0.5) means 1
        // wide and 2 high. Flat shapes have a zero on one axis.
        Vector3f extent;   // half size of the bounds, centred on the origin
        Vector3f facing;   // the direction flat shapes face; zero for closed ones
    } shapes[] = {
        {"Cube.fbx", Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0)},
        {"Sphere.fbx", Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0)},
        {"New-Sphere.fbx", Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0)},
        {"Capsule.fbx", Vector3f(0.5f, 1, 0.5f), Vector3f(0, 0, 0)},
        {"New-Capsule.fbx", Vector3f(0.5f, 1, 0.5f), Vector3f(0, 0, 0)},
        {"Cylinder.fbx", Vector3f(0.5f, 1, 0.5f), Vector3f(0, 0, 0)},
        {"New-Cylinder.fbx", Vector3f(0.5f, 1, 0.5f), Vector3f(0, 0, 0)},
        {"Plane.fbx", Vector3f(5, 0, 5), Vector3f(0, 1, 0)},
        {"New-Plane.fbx", Vector3f(5, 0, 5), Vector3f(0, 1, 0)},
        {"Quad.fbx", Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, -1)},
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        Mesh* mesh = Builtin<Mesh>(ClassID::Mesh, shape.name);
        ASSERT_NE(mesh, nullptr);
        const uint32_t wanted = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                (1u << kShaderChannelTexCoord0);
        // All three channels must be present; further ones are allowed.
        EXPECT_EQ(mesh->GetAvailableChannels() & wanted, wanted);
        const Vector3f min = mesh->GetBounds().GetMin(), max = mesh->GetBounds().GetMax();
        // Both corners are compared, so a mesh of the right size that is off centre fails too.
        EXPECT_NEAR(Magnitude(max - shape.extent), 0, 1e-4f);
        EXPECT_NEAR(Magnitude(min + shape.extent), 0, 1e-4f);
        const MeshGeometry geometry = GeometryOf(*mesh);
        ASSERT_GT(geometry.TriangleCount(), 0u);
        const bool flat = SqrMagnitude(shape.facing) > 0;
        for (size_t t = 0; t < geometry.TriangleCount(); ++t)
        {
            const Vector3f n = geometry.FaceNormal(t);
            const Vector3f centre = (geometry.Corner(t, 0) + geometry.Corner(t, 1) + geometry.Corner(t, 2)) * (1.0f / 3);
            // A closed shape surrounds the origin, so a triangle's centre already points outward.
            // That fails for flat shapes: the plane lies at y = 0, its centres are at right angles
            // to its normal and the product would be 0, so the listed direction is used instead.
            EXPECT_GT(Dot(n, flat ? shape.facing : centre), 0) << "triangle " << t;
        }
    }
}

// Reads the cookie's bytes directly and checks its rim, its centre and the fall between them.
TEST_F(DefaultResourcePackTest, SpotCookieFadesToZeroAtItsRim)
{
    ASSERT_NO_FATAL_FAILURE(InstallPack());
    Texture2D* cookie = Builtin<Texture2D>(ClassID::Texture2D, "Soft.psd");
    ASSERT_NE(cookie, nullptr);
    ASSERT_EQ(cookie->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(cookie->GetWrapMode(), 1); // clamped: outside the cone stays dark
    const int size = cookie->GetImageWidth();
    ASSERT_EQ(cookie->GetImageHeight(), size);
    // Keeps the walk from centre to rim meaningful: at 16 pixels it still makes seven comparisons.
    ASSERT_GE(size, 16);
    const uint8_t* alpha = cookie->GetRawImageData();
    ASSERT_NE(alpha, nullptr);
    // One byte per pixel, row after row, which holds because the format was asserted to be Alpha8
    // above.
    const auto at = [&](int x, int y) { return int(alpha[y * size + x]); };
    for (int i = 0; i < size; ++i)
    {
        // The four checks cover the whole border. With clamped wrapping, coordinates outside the
        // texture repeat these pixels, so one that is not zero would streak outwards.
        EXPECT_EQ(at(i, 0), 0) << i;
        EXPECT_EQ(at(i, size - 1), 0) << i;
        EXPECT_EQ(at(0, i), 0) << i;
        EXPECT_EQ(at(size - 1, i), 0) << i;
    }
    // Slightly under 255, because with an even size no pixel lies exactly at the centre.
    EXPECT_GE(at(size / 2, size / 2), 250);
    // Falls steadily from the centre outwards, and is round.
    for (int x = size / 2; x + 1 < size; ++x)
    {
        EXPECT_GE(at(x, size / 2), at(x + 1, size / 2)) << x;
        // The row and the column through the centre must match pixel for pixel, which a stretched
        // spot would not.
        EXPECT_EQ(at(x, size / 2), at(size / 2, x)) << x;
    }
}

// Renders a short text with the built-in font and inspects the pixels, then asks for a character
// that only the fallback font has.
TEST_F(DefaultResourcePackTest, DefaultFontRendersTextAndTakesWhatItLacksFromItsFallback)
{
    ASSERT_NO_FATAL_FAILURE(InstallPack());
    Font* font = Builtin<Font>(ClassID::Font, "Arial.ttf");
    ASSERT_NE(font, nullptr);
    // A dynamic font renders glyphs on request, which the caching call below depends on.
    ASSERT_TRUE(font->IsDynamic());
    Kelto::Material* material = Builtin<Kelto::Material>(ClassID::Material, "Arial.ttf");
    Texture2D* texture = Builtin<Texture2D>(ClassID::Texture2D, "Arial.ttf");
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(font->GetDefaultMaterial().GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(font->GetTexture().GetInstanceID(), texture->GetInstanceID());
    EXPECT_EQ(material->GetShader(), Builtin<Shader>(ClassID::Shader, "Font.shader"));

    // Glyphs into the texture's own pixels, where the test can read them.
    g_GraphicsCaps.updateFontTexturesOnCPU = true;
    const std::u16string text = u"Score 123";
    // The length counts UTF-16 units, nine for this text. The cast only changes the name of a
    // 16-bit type.
    ASSERT_TRUE(font->CacheFontForText(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), 0, 0, {}));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    // Fetched after caching, so the pointer refers to the texture as it is with the glyphs in it.
    const uint8_t* alpha = texture->GetRawImageData();
    ASSERT_NE(alpha, nullptr);
    for (char16_t c : text)
    {
        // A space draws nothing, so it has no cell to inspect.
        if (c == u' ')
            continue;
        SCOPED_TRACE(char(c));
        Rectf vert, uv;
        bool flipped = false;
        font->GetCharacterRenderInfo(c, 0, 0, vert, uv, flipped);
        ASSERT_GT(vert.width, 0);
        ASSERT_GT(uv.width, 0);
        // The glyph's cell of the texture holds coverage.
        const int w = texture->GetImageWidth(), h = texture->GetImageHeight();
        // Texture coordinates become pixels, rounded outward so that partly covered edges count.
        // An extent may be negative, hence min and max. With uv.x 0.25, width 0.1 and a texture
        // 256 wide, the columns run from 64 up to but not including 90.
        const int x0 = int(std::floor(std::min(uv.x, uv.x + uv.width) * float(w)));
        const int x1 = int(std::ceil(std::max(uv.x, uv.x + uv.width) * float(w)));
        const int y0 = int(std::floor(std::min(uv.y, uv.y + uv.height) * float(h)));
        const int y1 = int(std::ceil(std::max(uv.y, uv.y + uv.height) * float(h)));
        int covered = 0;
        // Rounding outward can step past the texture's edge, so both ranges are cut to its size
        // before reading.
        for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w); ++x)
                covered += alpha[y * w + x] > 0;
        // A few stray pixels are not enough; an empty cell or a wrong rectangle fails here.
        EXPECT_GT(covered, 4);
    }

    // A snowman is not in Liberation Sans: its face comes from the pack's
    // DejaVu Sans font, a letter from the font's own face.
    ASSERT_EQ(font->GetFallbackFonts().size(), 1u);
    Font* fallback = font->GetFallbackFonts()[0].Dereference();
    ASSERT_NE(fallback, nullptr);
    m_Data->DestroyLater(fallback->GetInstanceID());
    // Calls the face search with the font's own faces, names and fallbacks, so the test sees which
    // face is chosen and not only that one exists.
    const auto faceOf = [&](uint32_t character) {
        return FindFontFace(font->GetFaces(), font->GetFontNames(), font->GetFallbackFonts().data(),
                            font->GetFallbackFonts().size(), 0, character);
    };
    // Tells which font owns a face by comparing face handles, as the search returns only the
    // handle.
    const auto holds = [](Font& owner, FT_Face face) {
        for (const auto& entry : owner.GetFaces())
            if (entry.second == face)
                return true;
        return false;
    };
    // The font answers for its fallback as well: the character counts as present although the
    // font's own faces lack it.
    EXPECT_TRUE(font->HasCharacter(0x2603));
    ASSERT_NE(faceOf(0x2603), nullptr);
    EXPECT_TRUE(holds(*fallback, faceOf(0x2603)));
    EXPECT_FALSE(holds(*font, faceOf(0x2603)));
    EXPECT_TRUE(holds(*font, faceOf('S')));
    // The code point is below 0x10000, so it takes a single UTF-16 unit and the length passed
    // below is 1.
    const std::u16string snowman = u"\u2603";
    EXPECT_TRUE(font->CacheFontForText(reinterpret_cast<const uint16_t*>(snowman.data()), 1, 0, 0, {}));
    Rectf vert, uv;
    bool flipped = false;
    font->GetCharacterRenderInfo(0x2603, 0, 0, vert, uv, flipped);
    EXPECT_GT(vert.width, 0);
}

// Each case is one faulty object and a part of the message it must cause, covering unknown shapes,
// wrong value types, fields on the wrong class, fonts that are not found and an unknown pattern.
TEST_F(DefaultResourcePackTest, GeneratedContentRefusesDescriptionsItCannotFill)
{
    const struct
    {
        const char* object;
        // Only a fragment is given, so the rest of the wording may change without breaking the
        // test.
        const char* error;
    } cases[] = {
        {R"({ "id": 1, "class": "Mesh", "shape": "torus" })", "objects[0].shape: \"shape\" is one of \"cube\""},
        {R"({ "id": 1, "class": "Mesh", "shape": 3 })", "\"shape\" names the generated geometry of a Mesh"},
        {R"({ "id": 1, "class": "Texture2D", "shape": "cube" })", "\"shape\" names the generated geometry of a Mesh"},
        {R"({ "id": 1, "class": "Font", "fontFile": "NoSuchFont-Regular.ttf" })",
         "font file 'NoSuchFont-Regular.ttf' was found neither beside the description nor under /usr/share/fonts"},
        {R"({ "id": 1, "class": "Font", "fontFile": "sub/DejaVuSans.ttf" })", "was found neither"},
        {R"({ "id": 1, "class": "Mesh", "fontFile": "DejaVuSans.ttf" })", "\"fontFile\" gives the font data of a Font"},
        {R"({ "id": 1, "class": "Texture2D", "pixels": { "width": 4, "height": 4, "pattern": "spot" } })",
         "\"softSpot\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        // A new builder for each case, so nothing left by a refused description can affect the
        // next one.
        DataBuilder builder;
        std::string error;
        // The object is the first and only one in its file, which is why a message can name it as
        // objects[0].
        const std::string description =
            std::string(R"({ "files": [ { "name": "a.assets", "objects": [ )") + c.object + " ] } ] }";
        EXPECT_FALSE(LoadJsonDescription(description, builder, error));
        // The full message is printed on a mismatch, because the fragment alone would not show
        // what was reported instead.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
