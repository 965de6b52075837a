#include "ScriptingApi/Core/KeltoException.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
// New runs this one before a constructor with parameters, which then replaces
// the message.
void KeltoException::ctor()
{
    m_Message = System::String::New(kDefaultMessage);
    m_HResult = kResult;
}

void KeltoException::ctor(Ref<System::String> message)
{
    System::Exception::ctor(message);
    m_HResult = kResult;
}

void KeltoException::ctor(Ref<System::String> message, Ref<System::Exception> innerException)
{
    System::Exception::ctor(message, innerException);
    m_HResult = kResult;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::KeltoException, "KeltoEngine", "KeltoEngine", "KeltoException") {}
