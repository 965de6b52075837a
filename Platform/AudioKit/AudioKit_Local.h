#pragma once
// The audio kit's inside: memory through the callbacks, the objects behind
// the public classes and the mixer's state. Only Platform/AudioKit and its
// tests include this.

#include "Platform/AudioKit/AudioKit.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace AudioKit
{
// --- memory -------------------------------------------------------------

void* KitAlloc(size_t size, uint32_t type);
void KitFree(void* pointer, uint32_t type);

template<class T, class... Args>
T* KitNew(uint32_t type, Args&&... args)
{
    void* memory = KitAlloc(sizeof(T), type);
    if (!memory)
        return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

template<class T>
void KitDelete(T* object, uint32_t type)
{
    if (!object)
        return;
    object->~T();
    KitFree(object, type);
}

template<class T, uint32_t Type = kMemoryNormal>
struct KitAllocator
{
    using value_type = T;
    template<class U>
    struct rebind
    {
        using other = KitAllocator<U, Type>;
    };
    KitAllocator() = default;
    template<class U>
    KitAllocator(const KitAllocator<U, Type>&) {}
    T* allocate(size_t count)
    {
        if (count > std::numeric_limits<unsigned>::max() / sizeof(T))
            throw std::bad_alloc();
        void* memory = KitAlloc(count * sizeof(T), Type);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) { KitFree(pointer, Type); }
    template<class U>
    bool operator==(const KitAllocator<U, Type>&) const { return true; }
};

template<class T, uint32_t Type = kMemoryNormal>
using KitVector = std::vector<T, KitAllocator<T, Type>>;

// A float buffer of the kit's memory of one type; size changes drop the contents.
template<uint32_t Type>
class KitBuffer
{
public:
    KitBuffer() = default;
    ~KitBuffer() { Reset(); }
    KitBuffer(const KitBuffer&) = delete;
    KitBuffer& operator=(const KitBuffer&) = delete;
    KitBuffer(KitBuffer&& other) noexcept : m_Data(other.m_Data), m_Count(other.m_Count)
    {
        other.m_Data = nullptr;
        other.m_Count = 0;
    }
    KitBuffer& operator=(KitBuffer&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            std::swap(m_Data, other.m_Data);
            std::swap(m_Count, other.m_Count);
        }
        return *this;
    }
    // False (and empty) when the memory cannot be had.
    bool Resize(size_t count)
    {
        if (count == m_Count)
            return true;
        Reset();
        if (count == 0)
            return true;
        if (count > (size_t(1) << 31))
            return false;
        m_Data = static_cast<float*>(KitAlloc(count * sizeof(float), Type));
        if (!m_Data)
            return false;
        m_Count = count;
        Clear();
        return true;
    }
    void Reset()
    {
        KitFree(m_Data, Type);
        m_Data = nullptr;
        m_Count = 0;
    }
    void Clear()
    {
        if (m_Data)
            std::memset(m_Data, 0, m_Count * sizeof(float));
    }
    float* Data() { return m_Data; }
    const float* Data() const { return m_Data; }
    size_t Size() const { return m_Count; }

private:
    float* m_Data = nullptr;
    size_t m_Count = 0;
};

// --- byte sources and decoders -------------------------------------------

// Encoded bytes: memory, a file region or the caller's file callbacks.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Ok with all size bytes, FileEof with fewer at the end, NotReady with
    // fewer (perhaps none) when more comes later; another code on failure.
    virtual Result Read(void* buffer, unsigned size, unsigned* got) = 0;
    virtual Result Seek(uint64_t position) = 0;
    virtual uint64_t Tell() const = 0;
    // Total bytes; UINT64_MAX when unknown.
    virtual uint64_t Size() const = 0;
    // The bytes in memory when the whole source is there (else null).
    virtual const uint8_t* Memory() const { return nullptr; }
};

constexpr uint64_t kUnknownLength = std::numeric_limits<uint64_t>::max();

// PCM out of a sound's data, as interleaved float frames.
class Decoder
{
public:
    virtual ~Decoder() = default;
    // Reads the headers. FileBad for corrupt data, Format for data of a kind
    // this decoder does not take, NotReady when the bytes are not there yet.
    virtual Result Open() = 0;
    // Ok with all frames, FileEof with fewer at the end, NotReady with fewer
    // when more comes later, another code on corrupt data. got: frames written.
    virtual Result Read(float* out, unsigned frames, unsigned* got) = 0;
    // Exact to the frame.
    virtual Result Seek(uint64_t frame) = 0;
    int channels = 0;
    int rate = 0;
    int bits = 16;
    SoundType type = SoundType::Unknown;
    SoundFormat format = SoundFormat::None;
    uint64_t length = kUnknownLength; // frames
};

struct RawFormat
{
    int channels = 0;
    int rate = 0;
    SoundFormat format = SoundFormat::None;
};

// The decoder of source's data (detected from its first bytes, else raw
// with the given format when raw is set). Owns the source. Null with
// *result set when the kind is unknown.
Decoder* CreateDecoder(ByteSource* source, bool raw, const RawFormat& rawFormat, Result* result);
Decoder* CreateWavDecoder(ByteSource* source);
Decoder* CreateOggDecoder(ByteSource* source);
Decoder* CreateRawDecoder(ByteSource* source, const RawFormat& format);
ByteSource* CreateMemorySource(const uint8_t* data, uint64_t size);
// Null with *result set when the file cannot be opened or the region is outside it.
ByteSource* CreateFileSource(const char* path, uint64_t offset, uint64_t length, Result* result);
ByteSource* CreateCallbackSource(const char* name, const FMOD_CREATESOUNDEXINFO& exinfo, Result* result);
void DestroyDecoder(Decoder* decoder);
void DestroySource(ByteSource* source);

// Converts count samples of format at bytes to floats.
void ConvertSamples(const uint8_t* bytes, SoundFormat format, size_t count, float* out);
int BytesPerSample(SoundFormat format);

// --- objects ------------------------------------------------------------

struct SystemImpl;
struct StreamState;

enum class SoundKind
{
    Sample,
    Compressed,
    Stream,
};

struct SoundImpl final : Sound
{
    SystemImpl* system = nullptr;
    SoundKind kind = SoundKind::Sample;
    FMOD_MODE mode = 0;
    SoundType type = SoundType::Unknown;
    SoundFormat format = SoundFormat::None;
    int channels = 0;
    int bits = 0;
    int rate = 44100; // of the data
    float frequency = 44100;
    float volume = 1;
    float pan = 0;
    int priority = 128;
    void* userData = nullptr;
    uint64_t length = kUnknownLength; // frames
    // Sample: decoded frames (kMemorySampleData).
    float* pcm = nullptr;
    // Compressed: the encoded bytes (owned unless borrowed).
    const uint8_t* encoded = nullptr;
    uint64_t encodedSize = 0;
    bool encodedOwned = false;
    // Stream: decoder and ring, shared with the stream thread.
    StreamState* stream = nullptr;
};

struct DspImpl;

struct GroupImpl final : ChannelGroup
{
    SystemImpl* system = nullptr;
    char name[64] = {};
    GroupImpl* parent = nullptr;
    KitVector<GroupImpl*> children;
    KitVector<DspImpl*> dsps;
    float volume = 1;
    bool mute = false;
    KitBuffer<kMemoryDspBuffer> mix; // stereo, one block
};

// Processing of a built-in unit.
class Effect
{
public:
    virtual ~Effect() = default;
    virtual void SetParameter(int index, float value) = 0; // value already clamped
    virtual void Reset() = 0;
    // frames of stereo in to out; out may be in itself.
    virtual void Process(const float* in, float* out, unsigned frames) = 0;
};

struct ParameterRange
{
    float minimum, maximum, initial;
};
// The parameter table of a built-in type; count set, null for an unknown type.
const ParameterRange* GetParameterRanges(DspType type, int* count);
Effect* CreateEffect(DspType type, int sampleRate);
void DestroyEffect(Effect* effect);

struct Voice;

struct DspImpl final : DSP
{
    SystemImpl* system = nullptr;
    bool builtin = false;
    DspType type = DspType::LowPass;
    Effect* effect = nullptr;
    FMOD_DSP_DESCRIPTION description = {};
    FMOD_DSP_STATE state = {};
    float parameters[16] = {};
    int parameterCount = 0;
    bool bypass = false;
    bool active = true;
    void* userData = nullptr;
    GroupImpl* group = nullptr; // the chain it sits in
    int playedBy = -1;           // the voice slot playing it
};

// The reverb processor of the SfxReverb unit and of the 3D reverbs.
class SfxReverb;
SfxReverb* CreateSfxReverb(int sampleRate);
void DestroySfxReverb(SfxReverb* reverb);
// dryLevel: millibels of the input passed on (-10000: none).
void SetSfxReverbProperties(SfxReverb* reverb, const FMOD_REVERB_PROPERTIES& properties, float dryLevel);
// out = dry x in + the reverberation of in (stereo; out may be in).
void ProcessSfxReverb(SfxReverb* reverb, const float* in, float* out, unsigned frames);
void ResetSfxReverb(SfxReverb* reverb);

struct ReverbImpl final : Reverb
{
    SystemImpl* system = nullptr;
    Vector3 position;
    float minDistance = 1;
    float maxDistance = 10000;
    FMOD_REVERB_PROPERTIES properties;
    bool active = false;
    bool heard = false; // the listener was within reach last block
    SfxReverb* processor = nullptr;
};

struct ChannelAccess
{
    static Channel Make(System* system, int index, uint32_t generation)
    {
        Channel channel;
        channel.m_System = system;
        channel.m_Index = index;
        channel.m_Generation = generation;
        return channel;
    }
    static SystemImpl* GetSystem(const Channel& channel);
    static int GetIndex(const Channel& channel) { return channel.m_Index; }
    static uint32_t GetGeneration(const Channel& channel) { return channel.m_Generation; }
};
} // namespace AudioKit
