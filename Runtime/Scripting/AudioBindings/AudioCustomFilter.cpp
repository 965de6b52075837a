#include "Runtime/Scripting/AudioBindings/AudioCustomFilter.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Objects/GameObject.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

#include "Platform/AudioKit/AudioKit.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The mixing thread's float array, kept alive by a handle. Only the one
// mixing thread touches it (and the main thread when a test mixes there).
ScriptingGCHandle s_MixerArrayHandle = 0;
int32_t s_MixerArrayLength = 0;

ScriptingArrayPtr FloatArrayOf(int32_t length)
{
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClass* floatClass = manager ? manager->GetCommonClasses().floatSingle : nullptr;
    if (!floatClass)
        return nullptr;
    if (s_MixerArrayHandle && s_MixerArrayLength == length)
        return reinterpret_cast<ScriptingArrayPtr>(ScriptingGCHandleGetTarget(s_MixerArrayHandle));
    ScriptingArrayPtr array = CreateScriptingArray(floatClass, sizeof(float), length);
    if (!array)
        return nullptr;
    // The first block sizes the shared array; a block of another size gets an
    // array of its own.
    if (!s_MixerArrayHandle)
    {
        s_MixerArrayHandle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(array));
        s_MixerArrayLength = length;
    }
    return array;
}

void LogKitFailure(AudioKit::Result result, const char* what)
{
    ErrorString(std::string(what) + AudioKit::GetErrorString(result));
}

// The filter whose callback runs on this thread, if any.
thread_local const AudioCustomFilter* t_RunningFilter = nullptr;

// Clears the flag however the read leaves.
struct InCallbackScope
{
    explicit InCallbackScope(std::atomic<int32_t>& flag) : flag(flag) { flag.store(1, std::memory_order_release); }
    ~InCallbackScope() { flag.store(0, std::memory_order_release); }
    std::atomic<int32_t>& flag;
};
} // namespace

void ReleaseScriptFilterBufferPool()
{
    if (s_MixerArrayHandle)
        ScriptingGCHandleFree(s_MixerArrayHandle);
    s_MixerArrayHandle = 0;
    s_MixerArrayLength = 0;
}

AudioCustomFilter::AudioCustomFilter(Behaviour* behaviour) : m_Behaviour(behaviour) { CreateUnit(); }

AudioCustomFilter::~AudioCustomFilter() { ReleaseUnit(); }

AudioKit::DSP* AudioCustomFilter::GetUnit()
{
    if (!m_Unit)
        CreateUnit();
    return m_Unit;
}

void AudioCustomFilter::CreateUnit()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager ? manager->GetKitSystem() : nullptr;
    if (!system)
        return;
    m_Domain = GetScriptingDomain();
    FMOD_DSP_DESCRIPTION description;
    description.read = &AudioCustomFilter::ReadCallback;
    description.userdata = this;
    AudioKit::DSP* unit = nullptr;
    const AudioKit::Result result = system->createDSP(&description, &unit);
    if (result != AudioKit::Result::Ok)
    {
        LogKitFailure(result, "Failed to create the script filter's unit: ");
        return;
    }
    unit->setBypass(true);
    m_Releasing.store(false, std::memory_order_release);
    m_Unit = unit;
}

void AudioCustomFilter::ReleaseUnit()
{
    if (!m_Unit)
        return;
    std::vector<Object*> sources;
    Object::FindObjectsOfType(AudioSource::kClassID, &sources, true);
    for (Object* object : sources)
    {
        auto* source = static_cast<AudioSource*>(object);
        if (source->GetPlayedFilterUnit() == m_Unit)
            source->Stop(true);
    }
    // Blocks starting from now pass their input on; one already running
    // returns before the unit (and then the behaviour) goes. The kit also
    // holds its lock while it mixes, but the wait does not rest on that. A
    // release from inside this filter's own callback does not wait for itself.
    m_Releasing.store(true, std::memory_order_seq_cst);
    if (t_RunningFilter != this)
        while (m_InCallback.load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    const AudioKit::Result result = m_Unit->release();
    if (result != AudioKit::Result::Ok)
        LogKitFailure(result, "Failed to release the script filter's unit: ");
    m_Unit = nullptr;
}

AudioKit::Result AudioCustomFilter::ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned length,
                                                 int inChannels, int)
{
    void* userData = nullptr;
    if (!state || !state->instance || state->instance->getUserData(&userData) != AudioKit::Result::Ok || !userData)
        return AudioKit::Result::Ok;
    static_cast<AudioCustomFilter*>(userData)->Read(in, out, length, inChannels);
    return AudioKit::Result::Ok;
}

void AudioCustomFilter::Read(const float* in, float* out, unsigned length, int inChannels)
{
    InCallbackScope inCallback(m_InCallback);
    if (m_Releasing.load(std::memory_order_seq_cst) || !m_Behaviour || !m_Behaviour->GetEnabled())
        return;
    auto* behaviour = static_cast<ScriptBehaviour*>(m_Behaviour);
    const AudioCustomFilter* outer = t_RunningFilter;
    t_RunningFilter = this;
    struct Restore
    {
        const AudioCustomFilter* outer;
        ~Restore() { t_RunningFilter = outer; }
    } restore{outer};

    // The main thread runs scripts as it is; any other thread is attached
    // for the call (and skips the block when no attach slot is free).
    const bool attach = !Thread::CurrentThreadIsMainThread();
    if (attach && !AttachScriptingThread(m_Domain))
        return;
    struct Detach
    {
        bool attached;
        ~Detach()
        {
            if (attached)
                DetachScriptingThread();
        }
    } detach{attach};

    const int64_t count = int64_t(length) * inChannels;
    if (count <= 0 || count > INT32_MAX)
        return;
    ScriptingArrayPtr array = FloatArrayOf(int32_t(count));
    if (!array)
        return;
    float* data = GetScriptingArrayElementPtr<float>(array, 0);
    std::memcpy(data, in, size_t(count) * sizeof(float));
    ScriptingObjectPtr instance = behaviour->GetInstance();
    if (!instance)
        return;
    const ScriptingMethod method = behaviour->GetMethod(static_cast<int32_t>(ScriptMethodSlot::OnAudioFilterRead));
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
    invocation.AddArray(array);
    invocation.AddInt(inChannels);
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeCatching(&exception);
    if (exception)
        return; // logged by the invocation; the block passes on as it came
    std::memcpy(out, GetScriptingArrayElementPtr<float>(array, 0), size_t(count) * sizeof(float));
}
