// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/AsyncOperation.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
bool AsyncOperation::get_isDone()
{
    return KELTO_ICALL(bool (*)(System::Object*), "KeltoEngine.AsyncOperation::get_isDone()")(this);
}

float AsyncOperation::get_progress()
{
    return KELTO_ICALL(float (*)(System::Object*), "KeltoEngine.AsyncOperation::get_progress()")(this);
}

void AsyncOperation::InternalDestroy()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.AsyncOperation::InternalDestroy()")(this);
}

void AsyncOperation::Finalize()
{
    // The base finalizer runs also when the release raises.
    try
    {
        InternalDestroy();
    }
    catch (const Aotrun::ManagedException&)
    {
    }
    System::Object::Finalize();
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::AsyncOperation, "KeltoEngine", "KeltoEngine", "AsyncOperation") {}
