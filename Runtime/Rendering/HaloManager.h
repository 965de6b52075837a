#pragma once
// HaloManager: the soft glows drawn around lights. Every halo of the scene
// is one record here; the manager draws them all in one triangle strip as a
// renderable at queue 3000 with the built-in "Hidden/Internal-Halo"
// material. Lights add, update and delete their halos by handle.
//
// Thread: main thread only.

#include "Runtime/Rendering/Renderable.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Vector3f.h"

#include "Runtime/Objects/LevelGameManager.h"

#include <vector>

class HaloManager : public LevelGameManager, public Renderable
{
    KELTO_DECLARE_OBJECT(HaloManager, LevelGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Halos drawn at most: 21 vertices each stay below 65536.
    static constexpr int kMaxHalos = 3120;
    static constexpr int kVerticesPerHalo = 21;
    static constexpr int kRenderQueue = 3000;

    struct Halo
    {
        Vector3f position = Vector3f(0, 0, 0);
        Color32 color = Color32(0, 0, 0, 255);
        float size = 1.0f;
        int32_t handle = 0;
        uint32_t layers = 1;
    };

    HaloManager(MemLabel label, ObjectCreationMode mode);
    // Leaves the render manager's renderables.
    ~HaloManager() override;

    // Joins the render manager's renderables at queue 3000.
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // The last record's handle + 1 (1 for an empty list).
    int32_t AddHalo();
    // An unknown handle changes nothing.
    void UpdateHalo(int32_t handle, Color32 color, uint32_t layers, const Vector3f& position, float size);
    // The first record with that handle.
    void DeleteHalo(int32_t handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    // The halos in front of the current camera and in its culling mask.
    void RenderRenderable(const CullResults& results) override;

    // The colour of a halo at camera depth z: dimmed towards its rim when
    // closer than twice its radius.
    static Color32 FadeHaloColor(Color32 color, float z, float radius);

private:
    std::vector<Halo> m_Halos;
    bool m_Registered = false;
};

// The scene's manager; null without one.
HaloManager* GetHaloManagerPtr();
