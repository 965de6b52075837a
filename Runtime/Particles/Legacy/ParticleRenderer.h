#pragma once
// ParticleRenderer (class 26): draws the legacy particles of the emitter on
// its game object. For each render call every particle becomes one quad in
// view space (ParticleQuads.h), all written into one chunk of the device's
// dynamic vertex buffer and drawn with the view matrix set to the identity.
// Its bounds come from the emitter's context box, grown by the largest
// particle (and the stretched tails in mode 3). It takes part in the scene
// only while its emitter has particles.
//
// Thread: main thread only.

#include "Runtime/Particles/Legacy/ParticleQuads.h"

#include "Runtime/Rendering/Renderer.h"

#include <vector>

class ParticleEmitter;
class Camera;

class ParticleRenderer : public Renderer
{
    KELTO_DECLARE_OBJECT(ParticleRenderer, Renderer)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    ParticleRenderer(MemLabel label, ObjectCreationMode mode);
    ~ParticleRenderer() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(AwakeMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    void UpdateTransformInfo() override;
    void UpdateInScene() override;
    void Render(int subsetIndex, const ChannelBindings& channels) override;

    // The emitter queues its renderer for the scene update every frame.
    void QueueForSceneUpdate() { UpdateActiveListMembership(true); }

    // Rebuilds the frame table from the tile counts (below 1 stored as 1).
    void ComputeUVFrames();
    int32_t GetFrameCount() const { return int32_t(m_UVFrames.size()); }
    const std::vector<Rectf>& GetUVFrames() const { return m_UVFrames; }

    // The quad settings of a render with this camera and view matrix, for
    // the emitter's particles.
    ParticleQuadSettings MakeQuadSettings(const ParticleEmitter& emitter, Camera& camera,
                                          const Matrix4x4f& viewMatrix);

    float m_CameraVelocityScale = 0;
    int32_t m_StretchParticles = kParticleBillboard;
    float m_LengthScale = 2;
    float m_VelocityScale = 0;
    float m_MaxParticleSize = 0.25f;
    int32_t m_XTile = 1;
    int32_t m_YTile = 1;
    float m_Cycles = 1;

private:
    ParticleEmitter* FindEmitter() const;

    std::vector<Rectf> m_UVFrames;
    std::vector<float> m_SortDepths;
    std::vector<uint32_t> m_SortOrder;
    std::vector<Particle> m_SortStaging;
};
