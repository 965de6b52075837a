// The shooting the game is built on, as a script does it: under a scripted
// touch a C++ script behaviour casts the tap's ray with RaycastAll, sorts the
// hits itself and pushes the nearest body with AddForceAtPosition; an
// OverlapSphere explosion scatters the crates around it. Frames rendered by
// the GL ES 3.0 device on Mesa and read back show the bodies move: the shot
// crate through a witness camera above the scene (seen along the tap's ray
// it would only shrink), the scattered ones through the shooter's camera.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Light.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Shader.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Rendering/Tests/ScriptFrameStartup.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/ArrayGeneric.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/KeyNames.h"
#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Shader.h"

#include <string>

namespace PhysicsFrames
{
using namespace Aotrun;
using namespace KeltoEngine;

// Builds crates, a camera and a light; each frame Poll reads the touch that
// drives the mouse and shoots what the tap hits first.
class Shooter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Shooter, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, view);
    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, witness);
    KELTO_FIELD(public, Ref<KeltoEngine::Shader>, shader);
    KELTO_FIELD(public, Ref<KeltoEngine::Mesh>, cube);
    KELTO_FIELD(public, Ref<KeltoEngine::Texture2D>, white);
    KELTO_FIELD(public, float, pushForce);
    KELTO_FIELD(public, Ref<GameObject>, lastShot);
    KELTO_FIELD(public, int32_t, scattered);

    KELTO_METHOD(public, void, Build, (Ref<KeltoEngine::Shader> program));
    KELTO_METHOD(public, Ref<GameObject>, Crate, (Ref<System::String> name, Vector3 position, Color color));
    KELTO_METHOD(public, void, Poll, ());
    KELTO_METHOD(public, void, Explode, (Vector3 center, float radius, float force));
    void ctor() { pushForce = 1000; }
};

void Shooter::Build(Ref<KeltoEngine::Shader> program)
{
    shader = program;
    // A unit cube of eight corners; normals point out through the corners.
    cube = New<KeltoEngine::Mesh>();
    auto vertices = Array<Vector3>::New(8);
    auto normals = Array<Vector3>::New(8);
    auto uv = Array<Vector2>::New(8);
    for (int32_t i = 0; i < 8; ++i)
    {
        vertices[i] = Vector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        normals[i] = vertices[i].get_normalized();
        uv[i] = Vector2(0.5f, 0.5f);
    }
    cube->set_vertices(vertices);
    cube->set_normals(normals);
    cube->set_uv(uv);
    const int32_t order[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto triangles = Array<int32_t>::New(36);
    for (int32_t i = 0; i < 36; ++i)
        triangles[i] = order[i];
    cube->set_triangles(triangles);

    white = New<KeltoEngine::Texture2D>(2, 2);
    auto pixels = Array<Color>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        pixels[i] = Color(1, 1, 1, 1);
    white->SetPixels(pixels);
    white->Apply();

    Ref<GameObject> eye = New<GameObject>("eye"_s);
    view = As<KeltoEngine::Camera>(eye->AddComponent("Camera"_s));
    eye->get_transform()->set_position(Vector3(0, 0, -10));
    view->set_backgroundColor(Color(0, 0, 0, 1));
    // Above the shot crate, looking down; world +z is up on its screen.
    Ref<GameObject> above = New<GameObject>("above"_s);
    witness = As<KeltoEngine::Camera>(above->AddComponent("Camera"_s));
    above->get_transform()->set_position(Vector3(2, 12, 2));
    above->get_transform()->set_rotation(Quaternion(0.70710678f, 0, 0, 0.70710678f));
    witness->set_backgroundColor(Color(0, 0, 0, 1));
    witness->set_enabled(false);  // renders only when asked
    // One lamp before the crates for the shooter's view, one over them for
    // the witness.
    const Vector3 lampPositions[2] = {Vector3(0, 0, -4), Vector3(2, 4, 2)};
    for (const Vector3& position : lampPositions)
    {
        Ref<GameObject> lamp = New<GameObject>("lamp"_s);
        lamp->get_transform()->set_position(position);
        Ref<KeltoEngine::Light> light = As<KeltoEngine::Light>(lamp->AddComponent("Light"_s));
        light->set_color(Color(1, 1, 1, 1));
        light->set_intensity(4);
    }
}

Ref<GameObject> Shooter::Crate(Ref<System::String> name, Vector3 position, Color color)
{
    Ref<GameObject> crate = New<GameObject>(name);
    crate->get_transform()->set_position(position);
    crate->get_transform()->set_localScale(Vector3(1.5f, 1.5f, 1.5f));
    As<MeshFilter>(crate->AddComponent("MeshFilter"_s))->set_mesh(cube);
    Ref<KeltoEngine::Renderer> renderer = As<KeltoEngine::Renderer>(crate->AddComponent("MeshRenderer"_s));
    Ref<KeltoEngine::Material> paint = renderer->get_material();
    paint->set_shader(shader);
    paint->SetTexture("_MainTex"_s, white);
    paint->SetColor("_Color"_s, color);
    crate->AddComponent("BoxCollider"_s);
    As<KeltoEngine::Rigidbody>(crate->AddComponent("Rigidbody"_s))->set_useGravity(false);
    return crate;
}

void Shooter::Poll()
{
    if (!Input::GetMouseButtonDown(0))
        return;
    const KeltoEngine::Ray ray = view->ScreenPointToRay(Input::get_mousePosition());
    Ref<Array<RaycastHit>> hits = Physics::RaycastAll(ray);
    // The scene reports hits in its own order: nearest first is ours to do.
    System::Array::Sort(hits, [](const RaycastHit& a, const RaycastHit& b) {
        RaycastHit x = a, y = b;
        return x.get_distance() < y.get_distance() ? -1 : x.get_distance() > y.get_distance() ? 1 : 0;
    });
    for (int32_t i = 0; i < hits->Length(); ++i)
    {
        RaycastHit hit = hits[i];
        if (Ref<KeltoEngine::Rigidbody> body = hit.get_rigidbody())
        {
            body->AddForceAtPosition(ray.get_direction() * pushForce, hit.get_point());
            lastShot = body->get_gameObject();
            return;
        }
    }
}

void Shooter::Explode(Vector3 center, float radius, float force)
{
    Ref<Array<KeltoEngine::Collider>> near = Physics::OverlapSphere(center, radius);
    for (int32_t i = 0; i < near->Length(); ++i)
    {
        Ref<KeltoEngine::Collider> collider = near[i];
        if (Ref<KeltoEngine::Rigidbody> body = collider->get_attachedRigidbody())
        {
            body->AddExplosionForce(force, center, radius, 0);
            ++scattered;
        }
    }
}
} // namespace PhysicsFrames

KELTO_REGISTER_CLASS(PhysicsFrames::Shooter, "Assembly-CSharp", "Tests", "Shooter") {}

void RegisterPhysicsFrameScriptClasses() { PhysicsFrames::Shooter::GetClass(); }

namespace
{
using PhysicsFrames::Shooter;
using KeltoEngine::Color;
using Aotrun::operator""_s;
using KeltoEngine::Vector3;

class PhysicsFrameTest : public ScriptFrameFixture
{
protected:
    // The pixel at a screen point of a frame camera renders now.
    std::vector<int> PixelAt(KeltoEngine::Camera& camera, const Vector3f& screen)
    {
        camera.Render();
        return ReadPixel(int(screen.x), int(screen.y));
    }
    static Vector3f ScreenOf(KeltoEngine::Camera& camera, const Vector3& world)
    {
        const Vector3 p = camera.WorldToScreenPoint(world);
        return Vector3f(p.x, p.y, 0);
    }
    static void FixedSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            GetPlayerLoopCallbacks().PhysicsFixedUpdate();
    }
    static void Touch(const Vector3f& screen, bool down)
    {
        InputManager& input = *GetInputManager();
        input.SetMousePosition(Vector2f(screen.x, screen.y));
        input.ReportKey(kFirstMouseButtonKeyCode, down);
    }
    static bool IsBackground(const std::vector<int>& p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }
    static std::string Text(const std::vector<int>& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

TEST_F(PhysicsFrameTest, ATapPushesTheNearestCrateAndAnExplosionScattersItsNeighbours)
{
    if (!StartScriptFrame())
        return;
    Shader* shader = NewTintedShader();

    Aotrun::Ref<Shooter> script = Aotrun::New<Shooter>();
    Aotrun::Ref<KeltoEngine::GameObject> behind, target, up, down;
    if (System::Exception* e = Aotrun::Guard([&] {
            script->Build(Aotrun::Ref<KeltoEngine::Shader>(
                static_cast<KeltoEngine::Shader*>(GetOrCreateScriptingWrapper(shader))));
            // Made first, so the scene reports it first along the ray.
            behind = script->Crate("behind"_s, Vector3(4.4f, 0, 12), Color(0, 0, 1, 1));
            target = script->Crate("target"_s, Vector3(2, 0, 0), Color(1, 0, 0, 1));
            up = script->Crate("up"_s, Vector3(-2.5f, 2, 0), Color(0, 1, 0, 1));
            down = script->Crate("down"_s, Vector3(-2.5f, -2, 0), Color(0, 1, 0, 1));
        }))
        FAIL() << e->get_Message()->ToUtf8();

    KeltoEngine::Camera& view = *script->view;
    KeltoEngine::Camera& witness = *script->witness;
    const Vector3f onTarget = ScreenOf(view, Vector3(2, 0, 0));
    const Vector3f fromAbove = ScreenOf(witness, Vector3(2, 0, 0));
    const Vector3f onUp = ScreenOf(view, Vector3(-2.5f, 2, 0));
    const Vector3f onDown = ScreenOf(view, Vector3(-2.5f, -2, 0));
    const std::vector<int> before = PixelAt(witness, fromAbove);
    EXPECT_GT(before[0], 40) << Text(before);
    EXPECT_LT(before[1], 8) << Text(before);
    EXPECT_GT(PixelAt(view, onTarget)[0], 40);
    EXPECT_GT(PixelAt(view, onUp)[1], 40);
    EXPECT_GT(PixelAt(view, onDown)[1], 40);

    // The tap: one frame down over the red crate, then up.
    Touch(onTarget, true);
    script->Poll();
    GetInputManager()->EndFrame();
    Touch(onTarget, false);
    script->Poll();
    GetInputManager()->EndFrame();
    ASSERT_TRUE(script->lastShot);
    EXPECT_EQ(script->lastShot->get_name()->ToUtf8(), "target");
    FixedSteps(10);
    // Pushed along the ray: away from the shooter and to the right.
    const std::vector<int> after = PixelAt(witness, fromAbove);
    EXPECT_TRUE(IsBackground(after)) << Text(after);
    const Vector3 moved = target->get_transform()->get_position();
    EXPECT_GT(moved.z, 3.0f);
    EXPECT_GT(moved.x, 2.5f);
    const std::vector<int> seen = PixelAt(witness, ScreenOf(witness, moved));
    EXPECT_GT(seen[0], 40) << Text(seen);
    EXPECT_EQ(behind->get_transform()->get_position(), Vector3(4.4f, 0, 12));

    // The explosion between the green crates throws them apart.
    script->Explode(Vector3(-2.5f, 0, 0), 4, 2000);
    EXPECT_EQ(script->scattered, 2);
    FixedSteps(15);
    EXPECT_TRUE(IsBackground(PixelAt(view, onUp))) << Text(PixelAt(view, onUp));
    EXPECT_TRUE(IsBackground(PixelAt(view, onDown))) << Text(PixelAt(view, onDown));
    EXPECT_GT(up->get_transform()->get_position().y, 3.0f);
    EXPECT_LT(down->get_transform()->get_position().y, -3.0f);
}
} // namespace
