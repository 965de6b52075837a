// Managed generators: frames on the collected heap, stepped by MoveNext.
#include "Platform/Aotrun/Coroutine.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Runtime.h"

namespace Aotrun
{
namespace
{
// Creates and steps the managed enumerator behind a generator call. The promise allocates the
// coroutine frame on the collected heap, and get_return_object ties it to a Generator, which keeps
// it as a plain address and turns it back into a handle when needed. MoveNext enters a script
// frame for the generator's own method when that is known, then Step resumes the body once and
// records whether it ended.
std::coroutine_handle<GeneratorPromise> HandleOf(void* frame)
{
    return std::coroutine_handle<GeneratorPromise>::from_address(frame);
}
} // namespace

void* GeneratorPromise::operator new(std::size_t size)
{
    return AllocateScannedBlock(size);
}

Enumerator GeneratorPromise::get_return_object()
{
    Generator* generator = New<Generator>().Get();
    generator->m_Frame = std::coroutine_handle<GeneratorPromise>::from_promise(*this).address();
    generator->m_Origin = const_cast<char*>(m_Origin);
    return Enumerator(generator);
}

namespace
{
// m_Method of a generator whose method is not registered.
char s_NoMethod;
} // namespace

const RtMethod* Generator::OriginMethod()
{
    if (m_Method == nullptr)
    {
        ManagedFrame frame;
        const bool found = m_Origin && ResolveNativeFunction(static_cast<const char*>(m_Origin), frame) && frame.method;
        // The address of s_NoMethod records a failed lookup, so null still means "not looked up
        // yet" and a miss is not searched for again.
        m_Method = found ? const_cast<RtMethod*>(frame.method) : static_cast<void*>(&s_NoMethod);
    }
    return m_Method == &s_NoMethod ? nullptr : static_cast<const RtMethod*>(m_Method);
}

bool Generator::MoveNext()
{
    if (m_Finished || m_Frame == nullptr)
        return false;
    // The body's stack frame is its generator method (WaveSpawner.SpawnWaves).
    if (const RtMethod* method = OriginMethod())
    {
        ScriptFrame frame(method);
        return Step();
    }
    return Step();
}

bool Generator::Step()
{
    // A body that calls MoveNext on its own enumerator lands here: resuming a coroutine that is
    // not suspended is undefined behaviour.
    if (m_Running)
        RaiseInvalidOperation("The enumerator is already running.");
    auto handle = HandleOf(m_Frame);
    m_Running = true;
    try
    {
        handle.resume();
    }
    catch (...)
    {
        // The body ended with the exception: it stays ended.
        m_Running = false;
        m_Finished = true;
        throw;
    }
    m_Running = false;
    if (handle.done())
    {
        m_Finished = true;
        return false;
    }
    return true;
}

Ref<System::Object> Generator::get_Current()
{
    // Once the body has ended this still returns the last yielded object, until Dispose clears the
    // frame.
    return m_Frame ? HandleOf(m_Frame).promise().m_Current : nullptr;
}

void Generator::Reset()
{
    RaiseNotSupported(nullptr);
}

void Generator::Dispose()
{
    if (m_Frame == nullptr || m_Running)
        return;
    // A body that ended has already destroyed its locals, so only a suspended one needs destroy.
    if (!m_Finished)
        HandleOf(m_Frame).destroy(); // runs the destructors of the suspended body's locals
    m_Finished = true;
    m_Frame = nullptr;
}
} // namespace Aotrun

KELTO_REGISTER_CLASS(Aotrun::Generator, "mscorlib", "System.Runtime.CompilerServices", "Generator")
{
    c.Implements<System::Collections::IEnumerator>();
    c.Implements<System::IDisposable>();
}
