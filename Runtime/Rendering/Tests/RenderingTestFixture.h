#pragma once
// Rendering tests: the object model with messages built, the rendering class
// list and its hooks (registry, LOD table, pools), a recording null device as
// the current device, and a small concrete renderer that logs what reaches it.

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kelto
{
class GameObject;
}

class TestRenderer : public Renderer
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestRenderer, Renderer, 4050, false)

    TestRenderer(MemLabel label, ObjectCreationMode mode);

    void Render(int subsetIndex, const ChannelBindings& channels) override;
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = localBox; }
    void BecameVisible() override;
    void BecameInvisible() override;

    std::string label;
    AABB localBox = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    // Runs inside BecameVisible (after the log entry).
    std::function<void()> onBecameVisible;
};

class RenderingTest : public ::testing::Test
{
public:
    // More test classes to register (set before SetUp runs; may be null).
    static void (*s_RegisterMoreTestClasses)();

protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a transform and a TestRenderer, brought
    // into the scene (the update queue processed).
    TestRenderer& MakeRenderer(const char* label, int layer = 0);
    Kelto::GameObject& GameObjectOf(Renderer& renderer) { return *renderer.GetGameObjectPtr(); }

    RecordingNullGfxDevice& Device() { return *m_Device; }

public:
    // "label visible" / "label invisible" entries in order.
    static std::vector<std::string>& VisibilityLog();

private:
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
};
