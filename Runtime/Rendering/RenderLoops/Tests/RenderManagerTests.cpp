// The render manager's camera lists: depth order, insertion order among equal
// depths, the current camera after a removal, and the window rectangle.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include <string>
#include <vector>

namespace
{
// Drives the shared render manager through real Camera components and checks its screen list and
// current camera afterwards. MakeCamera builds a camera and registers it at its final depth, and
// ScreenOrder turns the manager's list into names that can be compared with an expected order.
// Because the manager is reached through one global accessor, a camera left registered would show
// up in a later ScreenOrder, so the table test destroys its cameras before the next case.
class RenderManagerTest : public FrameRenderTest
{
protected:
    Camera& MakeCamera(const char* name, float depth)
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName(name);
        std::string error;
        Camera* camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
        EXPECT_NE(camera, nullptr) << error;
        camera->SetDepth(depth);
        // Joined the lists when it was enabled; its depth counts from the next add.
        GetRenderManager().AddCamera(camera);
        return *camera;
    }

    static std::vector<std::string> ScreenOrder()
    {
        std::vector<std::string> names;
        // An entry whose pointer no longer resolves becomes "?", so a stale camera shows as a
        // wrong order instead of a null dereference.
        for (const PPtr<Camera>& camera : GetRenderManager().GetScreenCameras())
            names.push_back(camera.Dereference() ? camera.Dereference()->GetGameObjectPtr()->GetName() : "?");
        return names;
    }
};

TEST_F(RenderManagerTest, CamerasRenderInDepthOrderAndEqualDepthsInAdditionOrder)
{
    // In the last case c has the lowest depth, 1, and comes first; a, b and d share depth 2 and
    // keep the order they were added in.
    const struct
    {
        std::vector<std::pair<const char*, float>> added;
        std::vector<std::string> expected;
    } kCases[] = {
        {{{"a", 1}, {"b", -1}, {"c", 0}}, {"b", "c", "a"}},
        {{{"a", 0}, {"b", 0}}, {"a", "b"}},
        {{{"a", 2}, {"b", 2}, {"c", 1}, {"d", 2}}, {"c", "a", "b", "d"}},
    };
    for (const auto& c : kCases)
    {
        std::vector<Camera*> cameras;
        for (const auto& [name, depth] : c.added)
            cameras.push_back(&MakeCamera(name, depth));
        EXPECT_EQ(ScreenOrder(), c.expected);
        for (Camera* camera : cameras)
            Kelto::DestroyObjectChecked(camera->GetGameObjectPtr(), false);
        // Destroying the game object alone has to take its camera off the list.
        EXPECT_TRUE(GetRenderManager().GetScreenCameras().empty());
    }
}

TEST_F(RenderManagerTest, ReAddingACameraPutsItBehindItsEqualDepths)
{
    Camera& first = MakeCamera("first", 0);
    MakeCamera("second", 0);
    // The depth is unchanged, yet the camera moves to the back of its equals, and it is still
    // listed once.
    GetRenderManager().AddCamera(&first);
    EXPECT_EQ(ScreenOrder(), (std::vector<std::string>{"second", "first"}));
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstScreenCameraCurrent)
{
    Camera& a = MakeCamera("a", 0);
    Camera& b = MakeCamera("b", 1);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(&b);
    // Disabling b, the current camera, leaves a as the only screen camera; disabling a then leaves
    // nothing to fall back on.
    b.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
    EXPECT_TRUE(manager.GetScreenCameras().empty());
}

TEST_F(RenderManagerTest, WindowRectChangesTheAspectOfScreenCameras)
{
    Camera& camera = MakeCamera("a", 0);
    // The aspect is width over height: 400 / 200 gives 2, 300 / 300 gives 1.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 400, 200));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 300, 300));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
}
} // namespace
