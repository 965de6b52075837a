// Animation::Sample: the playing states' curves blended onto the bound
// properties. Bindings are rebuilt only when a state's clip changed, a bound
// object went away or the component was deactivated; per-property weights
// only when the set of states driving a property changes from one bound
// curve to the next.
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

using Kelto::GameObject;

namespace
{
// Weights up to this value count as zero. AnimationState::SetupFinalSample relies on it by using a
// weight just above.
constexpr float kMinWeight = 0.0001f;

// The identifier's hash is computed once per clip curve and kept there.
template<class CurveRecord>
void CachedCurveID(CurveRecord& curve, CurveID& id)
{
    // Zero means not computed yet; a hash that really comes out as zero is merely computed again
    // each time.
    if (curve.hash == 0)
    {
        id.CalculateHash();
        curve.hash = id.hash;
    }
    id.hash = curve.hash;
}

// Calls visit(curve, id, member) for each curve of the clip, in the order
// that numbers the bound properties: its identifier (hash not yet set) and
// the member of a state's curve-table entry that points at it.
template<class Visit>
void ForEachClipCurve(AnimationClip& clip, Visit visit)
{
    for (QuaternionCurve& curve : clip.GetRotationCurves())
        visit(curve, CurveID(curve.path.c_str(), ClassID::Transform, "m_LocalRotation", 0),
              &LegacyStateCurve::rotation);
    for (Vector3Curve& curve : clip.GetPositionCurves())
        visit(curve, CurveID(curve.path.c_str(), ClassID::Transform, "m_LocalPosition", 0), &LegacyStateCurve::vector);
    for (Vector3Curve& curve : clip.GetScaleCurves())
        visit(curve, CurveID(curve.path.c_str(), ClassID::Transform, "m_LocalScale", 0), &LegacyStateCurve::vector);
    for (FloatCurve& curve : clip.GetFloatCurves())
        visit(curve, CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), curve.script.GetInstanceID()),
              &LegacyStateCurve::value);
}

bool IsCandidate(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kMinWeight;
}

// Layer rule: the highest layer takes up to its total weight, lower layers
// share what is left; the result is normalised to a sum of 1.
template<class Participates>
void ComputeBlendWeights(AnimationState* const* states, int32_t count, Participates participates, float* out)
{
    // The states must be sorted by descending layer. Example: layer 1 has one state of weight
    // 0.25, layer 0 has two of weight 1. The first gets 0.25 and leaves 0.75; the other two get
    // 0.75 / 2 = 0.375 each.
    float remaining = 1.0f;
    int32_t i = 0;
    while (i < count)
    {
        if (!participates(i))
        {
            out[i++] = 0.0f;
            continue;
        }
        const int32_t layer = states[i]->GetLayer();
        float sum = 0.0f;
        int32_t end = i;
        for (; end < count; ++end)
        {
            if (!participates(end))
                continue;
            // The group ends at the next participating state of another layer, so a layer split
            // over the list would count as two.
            if (states[end]->GetLayer() != layer)
                break;
            sum += states[end]->GetWeight();
        }
        // Weights summing to less than 1 are not scaled up here, which leaves a share for lower
        // layers; larger sums are scaled down to fit what remains.
        const float divisor = std::max(sum, 1.0f);
        const float factor = divisor > kMinWeight ? remaining / divisor : 0.0f;
        for (int32_t k = i; k < end; ++k)
            out[k] = participates(k) ? factor * states[k]->GetWeight() : 0.0f;
        // A sum above 1 would make the rest negative; clamped to 0, it leaves the lower layers
        // nothing.
        remaining = std::max(remaining - remaining * sum, 0.0f);
        i = end;
    }
    float total = 0.0f;
    for (int32_t k = 0; k < count; ++k)
        total += out[k];
    // Normalising lets a lone state of weight 0.3 drive its property fully. Without participants
    // the total is 0 and the weights stay 0 instead of being divided by it.
    for (int32_t k = 0; k < count; ++k)
        out[k] = total > kMinWeight ? out[k] / total : 0.0f;
}

// Tells a plain-field target once its run of curves ends.
struct FieldTargetNotifier
{
    // Target of the current run of field curves, not yet notified. Only neighbouring curves are
    // merged: a target that turns up again after another one is notified once per run.
    Object* remembered = nullptr;
    void Written(const LegacyBoundCurve& bound)
    {
        const uint32_t kind = bound.Kind();
        // Other kinds are passed over; Sample notifies the affected transforms itself.
        if (kind != kBindFloat && kind != kBindBool)
            return;
        if (bound.target != remembered)
            Flush();
        remembered = bound.target;
    }
    // Has to be called once more after the last curve, or the final target is not told about its
    // new values.
    void Flush()
    {
        if (remembered != nullptr)
            remembered->AwakeAfterLoad(kAwakePlain);
        remembered = nullptr;
    }
};

// Evaluates and writes one bound property from (state, weight) pairs; false
// when none contributed.
bool WriteBlended(LegacyBoundCurve& bound, int32_t index, AnimationState* const* states, const float* weights,
                  int32_t count, bool skipLight)
{
    const uint32_t kind = bound.Kind();
    Vector3f vector(0.0f, 0.0f, 0.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 0.0f);
    float value = 0.0f;
    bool contributed = false;
    for (int32_t k = 0; k < count; ++k)
    {
        const float weight = weights[k];
        if (states[k]->GetCurveTable() == nullptr)
            continue;
        const LegacyStateCurve& curve = states[k]->GetCurveTable()[index];
        // BlendGeneric passes every state, with weight 0 for those that take no part. They must be
        // skipped there, or a property nobody drives would count as contributed and be overwritten
        // with zero. BlendMasked has already filtered its states.
        if (!curve.IsSet() || (skipLight && !(weight > kMinWeight)))
            continue;
        contributed = true;
        const float time = states[k]->GetWrappedTime();
        if (kind == kBindTransformRotation && curve.rotation)
        {
            Quaternionf q = curve.rotation->EvaluateClamp(time);
            // A quaternion and its negative are the same rotation, so one pointing away from the
            // sum so far is added negated. Adding (0,0,0,1) and (0,0,0,-1) at 0.5 each thus gives
            // w = 1 rather than cancelling to 0. The first curve meets a zero sum and keeps its
            // sign.
            const float dot = q.x * rotation.x + q.y * rotation.y + q.z * rotation.z + q.w * rotation.w;
            const float sign = dot < 0.0f ? -weight : weight;
            rotation.x += sign * q.x;
            rotation.y += sign * q.y;
            rotation.z += sign * q.z;
            rotation.w += sign * q.w;
        }
        else if ((kind == kBindTransformPosition || kind == kBindTransformScale) && curve.vector)
        {
            const Vector3f v = curve.vector->EvaluateClamp(time);
            vector.x += weight * v.x;
            vector.y += weight * v.y;
            vector.z += weight * v.z;
        }
        else if (curve.value)
            value += weight * curve.value->Evaluate(time);
    }
    // The property keeps its present value when no state has a curve for it.
    if (!contributed)
        return false;
    switch (kind)
    {
    case kBindTransformPosition:
        *static_cast<Vector3f*>(bound.value) = vector;
        break;
    case kBindTransformScale:
        *static_cast<Vector3f*>(bound.value) = vector;
        // The scale is written straight into the transform's memory, so what the transform derives
        // from it has to be refreshed here.
        static_cast<Transform*>(bound.target)->RecalculateScaleKind();
        break;
    case kBindTransformRotation:
    {
        // A weighted sum of unit quaternions is generally shorter than 1 and must be brought back
        // to unit length; one that nearly cancelled out has no usable direction and becomes the
        // identity.
        const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y +
                                       rotation.z * rotation.z + rotation.w * rotation.w);
        Quaternionf& out = *static_cast<Quaternionf*>(bound.value);
        if (length < 0.00001f)
            out = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        else
            out = Quaternionf(rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length);
        break;
    }
    default:
        SetLegacyBoundFloat(bound, value);
        break;
    }
    return true;
}
} // namespace

void Animation::ClearBindings()
{
    m_BoundCurves.clear();
    m_BoundTargets.clear();
    m_AffectedTransforms.clear();
    m_AffectedTransformMask = 0;
    // A count of zero makes the next selection of at least one state differ from the stored one,
    // which recomputes the state masks for the new bindings.
    m_ActiveStateCount = 0;
}

void Animation::ValidateBoundCurves()
{
    for (const BoundTarget& target : m_BoundTargets)
    {
        // Bound curves hold raw pointers into their targets. Looking the ID up again shows that
        // the object is gone, or is no longer the same one, before anything is written through
        // them. One mismatch drops all the bindings, and Sample rebuilds them in the same call.
        if (Object::FindByInstanceID(target.instanceID) != target.object)
        {
            ClearBindings();
            m_DirtyMask |= AnimationState::kRebindCurves;
            return;
        }
    }
}

void Animation::CollectBoundTargets()
{
    m_BoundTargets.clear();
    std::unordered_set<Object*> seen;
    // Several curves often share a target, so each distinct object is listed once and looked up
    // once per sample.
    for (const LegacyBoundCurve& bound : m_BoundCurves)
        if (bound.Kind() != kBindUnbound && seen.insert(bound.target).second)
            m_BoundTargets.push_back(BoundTarget{bound.target, bound.targetInstanceID});
}

// Works in two passes over the clips. The first numbers every distinct property across all states
// and binds them; the second gives each state a table of that size and points its entries at the
// clip's curves. Bound curve i and entry i of each table therefore mean the same property.
void Animation::RebuildBindings()
{
    LegacyCurveTable table;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject ? gameObject->GetTransform() : nullptr;
    if (root != nullptr)
    {
        for (AnimationState* state : m_AnimationStates)
        {
            if (AnimationClip* clip = state->GetClip())
                ForEachClipCurve(*clip, [&](auto& curve, CurveID id, auto) {
                    // Must run for every curve in this pass, because the second pass reads the
                    // stored hash without computing it.
                    CachedCurveID(curve, id);
                    table.Insert(id);
                });
        }
        BindLegacyCurves(GetLegacyTypeTreeCache(), table, *root, m_BoundCurves, m_AffectedTransforms,
                         m_AffectedTransformMask);
        CollectBoundTargets();

        const int32_t count = table.GetCount();
        for (AnimationState* state : m_AnimationStates)
        {
            // Done even for a state without a clip, so that its table can be indexed like the
            // others; its entries stay unset.
            state->AllocateCurveTable(count);
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            LegacyStateCurve* entries = state->GetCurveTable();
            ForEachClipCurve(*clip, [&](auto& curve, CurveID id, auto member) {
                // A curve with fewer than two keys keeps its number and binding, but the unset
                // entry means that this state does not drive the property.
                if (curve.curve.GetKeyCount() < 2)
                    return;
                id.hash = curve.hash;
                // Relies on Insert returning the existing number for an identifier from the first
                // pass, as the tables are already sized. If a clip has two curves for one
                // property, the later one wins.
                entries[table.Insert(id)].*member = &curve.curve;
            });
        }
    }
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~uint32_t(AnimationState::kRebindCurves);
}

void Animation::SortStates()
{
    std::sort(m_AnimationStates.begin(), m_AnimationStates.end(), [](const AnimationState* a, const AnimationState* b) {
        // Highest layer first is the order ComputeBlendWeights needs; names only settle the order
        // within a layer.
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName() > b->GetName();
    });
    m_DirtyMask &= ~uint32_t(AnimationState::kResortStates);
    // Mask bits stand for positions in the active list, which sorting may have changed, so the
    // selection has to be made anew.
    m_ActiveStateCount = 0;
}

// Returns false when there may be too many states for a 32-bit mask, and the caller then uses
// BlendGeneric. Otherwise the active list and the masks are up to date on return.
bool Animation::SelectActiveStates()
{
    AnimationState* selected[kMaxActiveStates];
    int32_t count = 0;
    for (size_t i = 0; i < m_AnimationStates.size(); ++i)
    {
        AnimationState* state = m_AnimationStates[i];
        if (!IsCandidate(*state))
            continue;
        // The 32nd candidate with more of the list to go: too many to mask.
        if (count == kMaxActiveStates - 1 && i + 1 < m_AnimationStates.size())
        {
            // Forgets the stored selection, so the masks are recomputed once the state count fits
            // again.
            m_ActiveStateCount = 0;
            return false;
        }
        selected[count++] = state;
    }
    // The same states in the same order keep their masks. Whatever changes bindings or order
    // resets the count to 0, so stale masks do not survive this test.
    bool changed = count != m_ActiveStateCount;
    for (int32_t k = 0; k < count && !changed; ++k)
        changed = selected[k] != m_ActiveStates[k];
    if (!changed)
        return true;
    m_ActiveStateCount = count;
    std::copy(selected, selected + count, m_ActiveStates);
    for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
    {
        // Bit k stands for m_ActiveStates[k]. With three active states of which the first and
        // third have this curve, the mask is 1 + 4 = 5.
        uint32_t mask = 0;
        for (int32_t k = 0; k < count; ++k)
            if (m_ActiveStates[k]->GetCurveTable() && m_ActiveStates[k]->GetCurveTable()[curve].IsSet())
                mask |= 1u << k;
        m_BoundCurves[curve].stateMask = mask;
    }
    return true;
}

void Animation::BlendMasked()
{
    float weights[kMaxActiveStates] = {};
    AnimationState* states[kMaxActiveStates];
    float stateWeights[kMaxActiveStates];
    // Zero masks are skipped below, so the first driven curve always differs from this and
    // computes its weights.
    uint32_t previousMask = 0;
    int32_t used = 0;
    FieldTargetNotifier notifier;
    for (size_t index = 0; index < m_BoundCurves.size(); ++index)
    {
        LegacyBoundCurve& bound = m_BoundCurves[index];
        const uint32_t mask = bound.stateMask;
        if (mask == 0)
            continue;
        // Neighbouring curves driven by the same states reuse the weights: masks 5, 5, 3 compute
        // them twice, not three times.
        if (mask != previousMask)
        {
            ComputeBlendWeights(
                m_ActiveStates, m_ActiveStateCount, [&](int32_t k) { return (mask & (1u << k)) != 0; }, weights);
            // Packs the participants together: for mask 5, states 0 and 2 move to slots 0 and 1
            // with their weights, and WriteBlended visits only those two.
            used = 0;
            for (int32_t k = 0; k < m_ActiveStateCount; ++k)
                if ((mask & (1u << k)) != 0)
                {
                    states[used] = m_ActiveStates[k];
                    stateWeights[used++] = weights[k];
                }
            previousMask = mask;
        }
        if (bound.Kind() == kBindUnbound)
            continue;
        if (WriteBlended(bound, int32_t(index), states, stateWeights, used, false))
            notifier.Written(bound);
    }
    notifier.Flush();
}

// Does the work of BlendMasked without masks, for any number of states, at the price of computing
// the weights anew for each bound property.
void Animation::BlendGeneric()
{
    const int32_t count = int32_t(m_AnimationStates.size());
    std::vector<float> weights(size_t(count), 0.0f);
    FieldTargetNotifier notifier;
    for (size_t index = 0; index < m_BoundCurves.size(); ++index)
    {
        LegacyBoundCurve& bound = m_BoundCurves[index];
        if (bound.Kind() == kBindUnbound)
            continue;
        ComputeBlendWeights(
            m_AnimationStates.data(), count,
            [&](int32_t k) {
                AnimationState& state = *m_AnimationStates[size_t(k)];
                return IsCandidate(state) && state.GetCurveTable() && state.GetCurveTable()[index].IsSet();
            },
            weights.data());
        if (WriteBlended(bound, int32_t(index), m_AnimationStates.data(), weights.data(), count, true))
            notifier.Written(bound);
    }
    notifier.Flush();
}

// The order matters: validation may request a rebind, and both rebinding and sorting reset the
// active list, so selection has to follow them.
void Animation::Sample()
{
    ValidateBoundCurves();
    if ((m_DirtyMask & AnimationState::kRebindCurves) != 0)
        RebuildBindings();
    if ((m_DirtyMask & AnimationState::kResortStates) != 0)
        SortStates();
    if (m_BoundCurves.empty())
        return;
    if (!SelectActiveStates())
        BlendGeneric();
    else if (m_ActiveStateCount > 0)
        BlendMasked();
    const uint32_t mask = uint32_t(m_AffectedTransformMask) | (m_AnimatePhysics ? 0x10u : 0u);
    // Sent after all the writing, once per listed transform, however many of its properties were
    // animated.
    for (Transform* transform : m_AffectedTransforms)
        transform->SendTransformChanged(mask);
}
