#pragma once
// KeltoEngine.KeltoException: the engine's exception for misuse found on the
// native side (raised by name with a formatted message) and by API code. The
// message constructors set the result code to 0x80004003 (invalid pointer).

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
using Aotrun::Ref;

class KeltoException : public System::Exception
{
    KELTO_MANAGED_CLASS(KeltoException, System::Exception)

    // The default message.
    void ctor();
    KELTO_CTOR(public, (Ref<System::String> message));
    KELTO_CTOR(public, (Ref<System::String> message, Ref<System::Exception> innerException));

    static constexpr int32_t kResult = static_cast<int32_t>(0x80004003u);
    static constexpr const char* kDefaultMessage = "An engine exception occurred.";
};
} // namespace KeltoEngine
