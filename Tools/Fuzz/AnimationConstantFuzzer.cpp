// libFuzzer target for the animation runtime's constants as they come from
// files: skeletons, poses, value constants, index maps and clips are made
// from the input bytes in exactly sized buffers, checked by the validators,
// and, when accepted, evaluated (local/global conversions, chains, muscle
// space, limb solving, mapped value copies, clip sampling at times from the
// input). Checks: no overrun or undefined behaviour, and every record the
// runtime creates is given back.

#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Skeleton/SkeletonMuscle.h"
#include "Runtime/Animation/Vorlix/Testing/CountingAllocator.h"
#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Core/Log/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace vorlix;

// Reads the input front to back; past its end every read gives zeros.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    template<class T>
    T Read()
    {
        // Zeroing first matters when the input runs short: the bytes memcpy doesn't fill stay zero
        // instead of being uninitialised.
        T value{};
        // Takes the smaller of the type's size and what is left, so m_At never passes m_Size and
        // the subtraction can't wrap. With 3 bytes left, a uint32_t read copies 3 and leaves the
        // fourth zero; the next read copies none.
        const size_t n = sizeof(T) < m_Size - m_At ? sizeof(T) : m_Size - m_At;
        std::memcpy(&value, m_Data + m_At, n);
        m_At += n;
        return value;
    }
    // count values into a buffer of exactly that many.
    template<class T>
    std::unique_ptr<T[]> Array(size_t count)
    {
        // The allocation has no slack, so an access one element past the end leaves the block and
        // a memory checker can see it. A count of 0 still gives a non-null pointer, which is why
        // callers pass nullptr themselves for empty arrays.
        std::unique_ptr<T[]> values(new T[count]);
        for (size_t i = 0; i < count; ++i)
            values[i] = Read<T>();
        return values;
    }
    float4 Vector() { return float4(Read<float>(), Read<float>(), Read<float>(), Read<float>()); }

private:
    // Borrowed from the caller; the input has to outlive this reader.
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

void FuzzSkeleton(Bytes& in, memory::Allocator& allocator)
{
    const uint32_t nodeCount = in.Read<uint8_t>() % 48;
    const uint32_t axesCount = in.Read<uint8_t>() % 8;
    std::unique_ptr<Node[]> nodes(new Node[nodeCount]);
    // Both fields are raw 32-bit values, so parent indices may be negative or far out of range.
    // Nothing may follow them until ValidateSkeleton has accepted the skeleton.
    for (uint32_t i = 0; i < nodeCount; ++i)
        nodes[i] = {in.Read<int32_t>(), in.Read<int32_t>()};
    std::unique_ptr<uint32_t[]> ids = in.Array<uint32_t>(nodeCount);
    std::unique_ptr<Axes[]> axes(new Axes[axesCount]);
    for (uint32_t i = 0; i < axesCount; ++i)
    {
        axes[i].m_PreQ = in.Vector();
        axes[i].m_PostQ = in.Vector();
        axes[i].m_Sgn = in.Vector();
        axes[i].m_Limit.m_Min = in.Vector();
        axes[i].m_Limit.m_Max = in.Vector();
        axes[i].m_Type = in.Read<uint8_t>() % 5;
    }
    Skeleton skeleton;
    skeleton.m_Count = nodeCount;
    skeleton.m_Node = nodeCount != 0 ? nodes.get() : nullptr;
    skeleton.m_ID = nodeCount != 0 ? ids.get() : nullptr;
    skeleton.m_AxesCount = axesCount;
    skeleton.m_AxesArray = axesCount != 0 ? axes.get() : nullptr;
    // An empty skeleton is still shown to the validator but goes no further, since the rounds
    // below take a remainder by nodeCount. Leaving here needs no cleanup: no pose has been created
    // yet.
    if (!ValidateSkeleton(skeleton) || nodeCount == 0)
        return;

    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    // A newly created pose has to fit the skeleton it was made for; a refusal here is a failure of
    // the runtime, not of the input, hence the abort.
    if (!ValidateSkeletonPose(*local, skeleton))
        std::abort();
    // The transforms are used unfiltered, so NaN, infinities and zero scales can all reach the
    // conversions.
    for (uint32_t i = 0; i < nodeCount; ++i)
        local->m_X[i] = xform(in.Vector(), in.Vector(), in.Vector());
    SkeletonPoseComputeGlobal(skeleton, *local, *global);
    SkeletonPoseComputeLocal(skeleton, *global, *local);
    for (int round = 0; round < 4; ++round)
    {
        const int32_t a = int32_t(in.Read<uint8_t>() % nodeCount);
        int32_t b = a;
        // Climbs at most 7 parents from a and stops early at a root, so b is always a itself or
        // one of its ancestors. The step count is read once, in the loop's initialiser.
        for (int up = in.Read<uint8_t>() % 8; up > 0 && nodes[b].m_ParentId != -1; --up)
            b = nodes[b].m_ParentId;
        SkeletonPoseComputeGlobalChain(skeleton, *local, *global, a, b);
        SkeletonPoseComputeGlobalRotation(skeleton, *local, *global, a, b);
        SkeletonPoseComputeLocalChain(skeleton, *global, *local, a, b);
        SkeletonPoseComputeLocalRotation(skeleton, *global, *local, a, b);
        SkeletonSetDoF(skeleton, *local, in.Vector(), a);
        SkeletonGetDoF(skeleton, *local, a);
        float4 rotation = in.Vector();
        SkeletonKeepBoneAxis(skeleton, in.Vector(), rotation, a);
        const int32_t middle = nodes[a].m_ParentId;
        // A limb needs three nodes in line: a, its parent and its grandparent. Nodes at the root
        // or directly below it are skipped.
        if (middle != -1 && nodes[middle].m_ParentId != -1)
        {
            const int32_t top = nodes[middle].m_ParentId;
            // The calls above changed the local pose after global was last computed, and the chain
            // calls cover only a to b, so the whole global pose is rebuilt before the limb calls
            // use it.
            SkeletonPoseComputeGlobal(skeleton, *local, *global);
            SkeletonLimbReach(skeleton, top, middle, a, in.Vector(), in.Vector(), *local, *global);
            SkeletonSolveLimb(skeleton, top, middle, a, in.Vector(), *local, *global, in.Read<float>());
        }
    }
    // Mapping the skeleton onto itself makes both maps exactly nodeCount long, the same count the
    // copy below is given.
    std::vector<int32_t> map(nodeCount);
    SkeletonBuildIndexMap(map.data(), skeleton, skeleton);
    std::vector<int32_t> reverse(nodeCount);
    SkeletonBuildReverseIndexMap(reverse.data(), map.data(), skeleton, skeleton);
    SkeletonPoseCopyIndexed(*local, *global, nodeCount, map.data());
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(local, allocator);
}

void FuzzValues(Bytes& in, memory::Allocator& allocator)
{
    ValueConstant* entries[2];
    std::unique_ptr<ValueConstant[]> storage[2];
    ValueArrayConstant constants[2];
    for (int side = 0; side < 2; ++side)
    {
        const uint32_t count = in.Read<uint8_t>() % 32;
        storage[side].reset(new ValueConstant[count]);
        for (uint32_t i = 0; i < count; ++i)
            storage[side][i] = {in.Read<uint32_t>(), 0, uint32_t(in.Read<uint8_t>() % 12), uint32_t(in.Read<uint8_t>())};
        entries[side] = storage[side].get();
        constants[side].m_Count = count;
        constants[side].m_ValueArray = count != 0 ? entries[side] : nullptr;
        // A refusal on either side ends the run before any array or mask is created, so there is
        // nothing to destroy. The second side is read only if the first was accepted.
        if (!ValidateValueArrayConstant(constants[side]))
            return;
    }
    // The gather map has one entry per destination value, the scatter map below one per source
    // value; each is validated against the opposite side's count.
    std::unique_ptr<int32_t[]> gather = in.Array<int32_t>(constants[1].m_Count);
    // The remainder keeps its sign, so entries fall between -40 and 38: 45 becomes 4, 40 becomes
    // -1 and -45 becomes -6. With at most 31 values a side, the validator sees indices both inside
    // and outside the range.
    for (uint32_t i = 0; i < constants[1].m_Count; ++i)
        gather[i] = gather[i] % 40 - 1;
    std::unique_ptr<int32_t[]> scatter = in.Array<int32_t>(constants[0].m_Count);
    for (uint32_t i = 0; i < constants[0].m_Count; ++i)
        scatter[i] = scatter[i] % 40 - 1;
    ValueArray* source = CreateValueArray(constants[0], allocator);
    ValueArray* destination = CreateValueArray(constants[1], allocator);
    ValueArrayMask* mask = CreateValueArrayMask(constants[1], allocator);
    if (ValidateIndexMap(gather.get(), constants[1].m_Count, constants[0].m_Count, "values"))
        ValueArrayCopyGather(constants[0], *source, constants[1], *destination, gather.get());
    if (ValidateIndexMap(scatter.get(), constants[0].m_Count, constants[1].m_Count, "values"))
        ValueArrayCopyScatter(constants[0], *source, constants[1], *destination, scatter.get());
    SetValueArrayMask(*mask, true);
    // Source and destination are the same array here, so the copy also has to cope with full
    // overlap.
    ValueArrayMaskedCopy(*destination, *destination, *mask);
    // The ID comes from the input and need not exist in the array; only the search itself is
    // exercised.
    FindValueIndex(&constants[0], in.Read<uint32_t>());
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(destination, allocator);
    DestroyValueArray(source, allocator);
}

void FuzzClip(Bytes& in, memory::Allocator& allocator)
{
    Clip clip;
    const uint32_t words = in.Read<uint16_t>() % 2048;
    std::unique_ptr<uint32_t[]> stream = in.Array<uint32_t>(words);
    clip.m_StreamedClip.dataSize = words;
    clip.m_StreamedClip.data = words != 0 ? stream.get() : nullptr;
    clip.m_StreamedClip.curveCount = in.Read<uint16_t>() % 1024;
    // Frame count, sample rate and begin time are taken raw, so negative counts and NaN reach
    // ValidateClip.
    clip.m_DenseClip.m_FrameCount = in.Read<int32_t>();
    clip.m_DenseClip.m_CurveCount = in.Read<uint8_t>();
    clip.m_DenseClip.m_SampleRate = in.Read<float>();
    clip.m_DenseClip.m_BeginTime = in.Read<float>();
    // Drawn independently of the frame and curve counts, so the array's size may disagree with
    // their product.
    const uint32_t samples = in.Read<uint16_t>() % 4096;
    std::unique_ptr<float[]> sampleArray = in.Array<float>(samples);
    clip.m_DenseClip.m_SampleArraySize = samples;
    clip.m_DenseClip.m_SampleArray = samples != 0 ? sampleArray.get() : nullptr;
    const uint32_t constants = in.Read<uint8_t>();
    std::unique_ptr<float[]> constantArray = in.Array<float>(constants);
    clip.m_ConstantClip.curveCount = constants;
    clip.m_ConstantClip.data = constants != 0 ? constantArray.get() : nullptr;
    if (!ValidateClip(clip))
        return;
    const uint32_t curves = GetClipCurveCount(clip);
    // A memory for up to 300 curves more or fewer than the clip holds.
    const int32_t memoryCurves = int32_t(curves) + int32_t(in.Read<uint16_t>() % 600) - 300;
    // For a clip of 10 curves, memoryCurves runs from -290 to 309, so a negative count can be
    // passed in too.
    ClipMemory* memory = CreateClipMemory(clip, memoryCurves, allocator);
    ClipOutput* output = CreateClipOutput(curves, allocator);
    // One memory serves all 16 rounds, and the times are in no order, so sampling also jumps
    // backwards with the state left by the previous round.
    for (int round = 0; round < 16; ++round)
    {
        const float time = in.Read<float>();
        SampleClip(clip, time, *memory, output->m_Values.Get());
        // The guard keeps the remainder from dividing by zero when the clip has no curves.
        if (curves != 0)
            SampleClipCurve(clip, *memory, in.Read<uint32_t>() % curves, time);
    }
    DestroyClipOutput(output, allocator);
    DestroyClipMemory(memory, allocator);
}

int SilentConsole(int, const char*, va_list) { return 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsoleOutputHook(SilentConsole);
    Bytes in(data, size);
    // Made anew for each input, so the counts checked at the end belong to this input alone.
    vorlix::testing::CountingAllocator allocator;
    switch (in.Read<uint8_t>() % 3)
    {
        case 0: FuzzSkeleton(in, allocator); break;
        case 1: FuzzValues(in, allocator); break;
        default: FuzzClip(in, allocator); break;
    }
    // Checked after the early returns as well, so a refused input must also leave nothing
    // allocated. Aborting makes libFuzzer report the input as a crash.
    if (allocator.LiveAllocations() != 0 || allocator.BadFrees() != 0)
        std::abort();
    return 0;
}
