// Managed generators: frames on the collected heap, stepped by MoveNext.
#include "Platform/Aotrun/Coroutine.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/ClassBuilder.h"

namespace Aotrun
{
namespace
{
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
    return Enumerator(generator);
}

bool Generator::MoveNext()
{
    if (m_Finished || m_Frame == nullptr)
        return false;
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
