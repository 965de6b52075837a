/*
 * Treats a particle system and its child systems as one drawable unit. Bounds, particle totals,
 * axis-of-rotation set-up and gathering all walk the hierarchy parent first and leave out a
 * descendant that has its own ParticleSystemRenderer, with everything below it. Gathering packs
 * the particles into one target buffer, takes local-space ones to world space and fills the render
 * arrays at the same indices. Sorting permutes buffer and arrays together, because index i must
 * mean the same particle in both.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/AABBUtility.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
// Keys of at most this many bytes (alignment slack included) stay on the
// stack.
constexpr size_t kMaxStackSortBytes = 1999;
// Keys are fixed-point steps of 1/40000, so 0.5 becomes 20000. Values closer together than one
// step can share a key, and beyond about 53687 either way the key saturates.
constexpr float kSortScale = 40000.0f;

// Relaxed atomic access is enough because the flag guards no other data. Sorts that return early
// for mode None or fewer than two particles leave the previous value.
std::atomic<bool> s_LastSortUsedStack{false};

struct SortPair
{
    // Slot in the buffer before sorting.
    int32_t index;
    int32_t key;
};

ParticleSystem* SystemOf(Transform& transform)
{
    Kelto::GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

bool HasOwnRenderer(ParticleSystem& system)
{
    Kelto::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject && gameObject->QueryComponent<ParticleSystemRenderer>() != nullptr;
}

// Visits the system's child systems (through its transform's children).
template<class Visit>
void ForEachChildSystem(ParticleSystem& system, Visit&& visit)
{
    Kelto::GameObject* gameObject = system.GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!transform)
        return;
    // Only direct children are looked at, so a child without a ParticleSystem also hides any
    // systems beneath it.
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            if (ParticleSystem* childSystem = SystemOf(*child))
                visit(*childSystem);
}

// The root overwrites box and descendants enlarge it, so whatever the caller passed in is
// discarded and the root has to be handled before its children.
void CombineBounds(ParticleSystem& system, const Matrix4x4f& worldToRenderer, MinMaxAABB& box, bool isRoot)
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    const ParticleSystemState& state = system.GetState();
    // Built from centre and half size: bounds from -1 to 3 give centre 1 and extent 2.
    AABB own((state.boundsMax + state.boundsMin) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    // A world-space box goes into the renderer's space. A local-space box
    // already is in it for the root; a descendant's is in its own space,
    // which goes through the world first (kept as it is, a moved child's
    // particles would fall outside the box and be culled).
    const bool local = system.GetSettings().localSpace;
    if (!local || !isRoot)
    {
        Matrix4x4f toRenderer = worldToRenderer;
        if (local)
        {
            // Read right to left: the child's local space to world, then world to the root's
            // space. Without a transform the box is treated as already in world space.
            Kelto::GameObject* gameObject = system.GetGameObjectPtr();
            if (Transform* transform = gameObject ? gameObject->GetTransform() : nullptr)
                toRenderer = worldToRenderer * transform->GetLocalToWorldMatrixNoScale();
        }
        AABB converted;
        TransformAABB(own, toRenderer, converted);
        own = converted;
    }
    if (isRoot)
        box = MinMaxAABB(own.GetMin(), own.GetMax());
    else
    {
        box.Encapsulate(own.GetMin());
        box.Encapsulate(own.GetMax());
    }
    ForEachChildSystem(system, [&](ParticleSystem& child) { CombineBounds(child, worldToRenderer, box, false); });
}
} // namespace

KELTO_IMPLEMENT_OBJECT(ParticleSystemRenderer)

ParticleSystemRenderer::ParticleSystemRenderer(MemLabel label, ObjectCreationMode mode)
    : Renderer(kRendererParticleSystem, label, mode)
{
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    m_LocalBounds = bounds;
    UpdateActiveListMembership(true);
}

// Passes on the box last given to SetLocalBounds; no particles are examined here.
void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

// The result is in the root transform's space without scale. With no transform the matrix stays
// identity and the box is in world space.
void ParticleSystemRenderer::CombineBoundsInHierarchy(ParticleSystem& system, MinMaxAABB& box)
{
    Kelto::GameObject* gameObject = system.GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    Matrix4x4f worldToRenderer = Matrix4x4f::Identity();
    if (transform)
        InvertMatrix4x4Affine(transform->GetLocalToWorldMatrixNoScale(), worldToRenderer);
    CombineBounds(system, worldToRenderer, box, true);
}

void ParticleSystemRenderer::EnableAxisOfRotationInHierarchy(ParticleSystem& system, bool isRoot)
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    if (!system.GetParticles().GetUsesAxisOfRotation())
        system.GetParticles().SetUsesAxisOfRotation();
    if (!system.GetStagingParticles().GetUsesAxisOfRotation())
        system.GetStagingParticles().SetUsesAxisOfRotation();
    ForEachChildSystem(system, [](ParticleSystem& child) { EnableAxisOfRotationInHierarchy(child, false); });
}

// Adds to count instead of setting it, so the caller has to start from zero.
void ParticleSystemRenderer::CountParticlesInHierarchy(size_t& count, ParticleSystem& system, bool isRoot)
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    count += system.GetParticleCount();
    ForEachChildSystem(system, [&](ParticleSystem& child) { CountParticlesInHierarchy(count, child, false); });
}

// offset is the next free slot in target and advances through the whole recursion. The target must
// already have its final particle count, and the colour and size arrays must cover it.
void ParticleSystemRenderer::GatherParticlesInHierarchy(size_t& offset, ParticleBuffer& target,
                                                        ParticleRenderArrays& arrays, ParticleSystem& system,
                                                        bool isRoot, bool copyAxis)
{
    if (!isRoot && HasOwnRenderer(system))
        return;
    const ParticleBuffer& source = system.GetParticles();
    const size_t c = source.GetParticleCount();
    // A system that does not fit whole is skipped without moving offset. With room for 10 and
    // systems of 4, 3 and 5, the last would end at 12 and is left out.
    if (c > 0 && offset + c <= target.GetParticleCount())
    {
        target.CopyRange(source, offset, copyAxis, false);
        if (system.GetSettings().localSpace)
        {
            Kelto::GameObject* gameObject = system.GetGameObjectPtr();
            const Matrix4x4f m = gameObject && gameObject->GetTransform()
                                     ? gameObject->GetTransform()->GetLocalToWorldMatrixNoScale()
                                     : Matrix4x4f::Identity();
            for (size_t i = offset; i < offset + c; ++i)
            {
                target.position[i] = m.MultiplyPoint3(target.position[i]);
                target.velocity[i] = m.MultiplyVector3(target.velocity[i]);
                target.animatedVelocity[i] = m.MultiplyVector3(target.animatedVelocity[i]);
                if (copyAxis)
                    target.axisOfRotation[i] = m.MultiplyVector3(target.axisOfRotation[i]);
            }
        }
        // Called per system so that each one's modules touch only its own range.
        ParticleSystem::ComputeRenderArrays(system, target, arrays, offset, offset + c);
        offset += c;
    }
    ForEachChildSystem(system, [&](ParticleSystem& child) {
        GatherParticlesInHierarchy(offset, target, arrays, child, false, copyAxis);
    });
}

int32_t ParticleSystemRenderer::SortKey(float value)
{
    const float scaled = value * kSortScale;
    // NaN fails both range checks below and converting it to an integer is undefined, so it has to
    // be caught first.
    if (std::isnan(scaled))
        return 0;
    // 2147483520 is the largest float below 2^31.
    if (scaled >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(scaled);
}

bool ParticleSystemRenderer::LastSortUsedStack()
{
    return s_LastSortUsedStack.load(std::memory_order_relaxed);
}

// Puts particles in ascending key order, moving the optional render arrays with them.
void ParticleSystemRenderer::SortParticles(const Matrix4x4f& matrix, ParticleBuffer& buffer, ParticleSortMode mode,
                                           ParticleRenderArrays* arrays)
{
    const size_t count = buffer.GetParticleCount();
    if (mode == ParticleSortMode::None || count < 2)
        return;
    alignas(16) unsigned char stack[kMaxStackSortBytes];
    // With 8-byte pairs, 248 particles need 1984 + 15 = 1999 bytes and just fit; 249 go to the
    // heap.
    const bool onStack = count * sizeof(SortPair) + 15 <= kMaxStackSortBytes;
    s_LastSortUsedStack.store(onStack, std::memory_order_relaxed);
    DynamicArray<SortPair> heap(kMemParticles);
    SortPair* pairs = reinterpret_cast<SortPair*>(stack);
    if (!onStack)
    {
        if (!heap.resize_uninitialized(count, false))
            return;
        pairs = heap.data();
    }

    // The translation is left out because it would add the same amount to each value and not
    // change the order.
    const float m20 = matrix.Get(2, 0), m21 = matrix.Get(2, 1), m22 = matrix.Get(2, 2);
    for (size_t i = 0; i < count; ++i)
    {
        float value;
        if (mode == ParticleSortMode::Distance)
        {
            const Vector3f& p = buffer.position[i];
            value = m20 * p.x + m21 * p.y + m22 * p.z;
        }
        else
        {
            // This is the age, so ascending order puts the youngest first. Ages 1 and 3 give keys
            // 40000 and 120000; negated, the particle aged 3 leads.
            value = buffer.startLifetime[i] - buffer.lifetime[i];
            if (mode == ParticleSortMode::OldestFirst)
                value = -value;
        }
        pairs[i] = SortPair{int32_t(i), SortKey(value)};
    }
    std::sort(pairs, pairs + count, [](const SortPair& a, const SortPair& b) { return a.key < b.key; });

    // pairs[i].index is the particle that belongs at i; turn that into each
    // particle's destination, then apply the permutation by cycles.
    DynamicArray<int32_t> destination(kMemParticles);
    // Nothing has been moved yet, so a failed allocation leaves the particles in their old order.
    if (!destination.resize_uninitialized(count, false))
        return;
    for (size_t i = 0; i < count; ++i)
        destination[size_t(pairs[i].index)] = int32_t(i);
    for (size_t i = 0; i < count; ++i)
    {
        // Each swap puts one particle in its final slot. For A, B, C with sorted indices 2, 0, 1
        // the destinations are 1, 2, 0; swapping slots 0 and 1, then 0 and 2, gives C, A, B.
        while (size_t(destination[i]) != i)
        {
            const size_t j = size_t(destination[i]);
            std::swap(destination[i], destination[j]);
            buffer.Swap(i, j);
            if (arrays)
            {
                std::swap(arrays->colors[i], arrays->colors[j]);
                std::swap(arrays->sizes[i], arrays->sizes[j]);
                if (arrays->hasFrames)
                    std::swap(arrays->frames[i], arrays->frames[j]);
            }
        }
    }
}

// Starts from the buffer's base colour and size, then lets enabled modules modify the arrays in
// place, over-lifetime before by-speed. The buffer itself is not written.
void ParticleSystem::ComputeRenderArrays(ParticleSystem& system, const ParticleBuffer& buffer,
                                         ParticleRenderArrays& arrays, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
    {
        arrays.colors[i] = buffer.color[i];
        arrays.sizes[i] = buffer.size[i];
    }
    if (system.GetColorModule().m_Enabled)
        ApplyColorOverLifetime(system.GetColorModule(), buffer, arrays.colors.data(), first, end);
    if (system.GetColorBySpeedModule().m_Enabled)
        ApplyColorBySpeed(system.GetColorBySpeedModule(), buffer, arrays.colors.data(), first, end);
    if (system.GetSizeModule().m_Enabled)
        ApplySizeOverLifetime(system.GetSizeModule(), buffer, arrays.sizes.data(), first, end);
    if (system.GetSizeBySpeedModule().m_Enabled)
        ApplySizeBySpeed(system.GetSizeBySpeedModule(), buffer, arrays.sizes.data(), first, end);
    if (system.GetTextureSheetModule().m_Enabled)
    {
        if (!arrays.hasFrames)
        {
            // Sized for the whole array, not just this range, so other systems gathered into it
            // have room. Zero filling gives earlier systems without a sheet frame 0.
            if (!arrays.frames.resize_initialized(arrays.colors.size(), 0.0f))
                return;
            arrays.hasFrames = true;
        }
        ComputeFrames(system.GetTextureSheetModule(), buffer, arrays.frames.data(), first, end);
    }
    else if (arrays.hasFrames)
    {
        // The array may exist because of another system's sheet or an earlier call, so this range
        // is reset to avoid showing old frames.
        for (size_t i = first; i < end; ++i)
            arrays.frames[i] = 0.0f;
    }
}
