// Internal calls of KeltoEngine.WWW over the engine's download objects.
#include "Runtime/Scripting/Bindings/WWWBindings.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Serialization/WebStream/WWW.h"

#include "Runtime/Core/Log/Log.h"

#include "Platform/Aotrun/Arithmetic.h"
#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Object.h"
#include "Platform/Aotrun/String.h"

#include <cstddef>
#include <cstring>
#include <limits>

namespace
{
using Bytes = Aotrun::ArrayOf<uint8_t>;
using Strings = Aotrun::ArrayOf<Aotrun::Ref<System::String>>;

// The pointer field follows the object header.
constexpr size_t kRequestPointerOffset = 16;

// Gives the slot itself by reference, so callers can both read the request and replace it. The
// wrapper must not be null, as nothing here tests it.
WWW*& RequestField(ScriptingObjectPtr wrapper)
{
    return *reinterpret_cast<WWW**>(reinterpret_cast<char*>(wrapper) + kRequestPointerOffset);
}

// Guards the property getters: a null wrapper and one whose slot was emptied by DestroyWWW end in
// the same managed exception. The dereference below relies on RaiseNullException not returning.
WWW& RequireRequest(ScriptingObjectPtr self)
{
    WWW* request = self ? RequestField(self) : nullptr;
    if (!request)
        RaiseNullException("WWW class has already been disposed.");
    return *request;
}

// A null managed string becomes an empty one, so callers can pass a null URL or header entry
// straight in.
std::string ToUtf8(System::String* text) { return text ? text->ToUtf8() : std::string(); }

const char kCachedDataError[] = "WWWCached data can only be accessed using the assetBundle property!";

void WWW_CUSTOM_DestroyWWW(ScriptingObjectPtr self, bool cancel)
{
    if (!self)
        return;
    // The slot is emptied before the request is let go, so a second call finds null and returns,
    // and the wrapper's reference is dropped only once.
    WWW* request = RequestField(self);
    RequestField(self) = nullptr;
    if (!request)
        return;
    if (cancel)
        request->Cancel();
    request->Release();
}

void WWW_CUSTOM_InitWWW(ScriptingObjectPtr self, System::String* url, Bytes* postData, Strings* headers)
{
    WWWHeaders map;
    // Names and values alternate in one flat array. With 5 entries the bound is 4, so i takes 0
    // and 1: two pairs are stored and the unpaired fifth entry is left out. An empty array gives a
    // bound of -1 and no pass.
    if (headers)
        for (int32_t i = 0; 2 * i < headers->Length() - 1; ++i)
            map[ToUtf8(headers->Data()[2 * i].Get())] = ToUtf8(headers->Data()[2 * i + 1].Get());
    const std::string text = ToUtf8(url);
    const void* data = postData ? postData->Data() : nullptr;
    const size_t length = postData ? static_cast<size_t>(postData->Length()) : 0;
    WWW* request = CreateWWW(text.c_str(), data, length, map, false, 0, 0);
    // With no wrapper to hold it, the new reference would have no owner, so it is given back here.
    // Otherwise the slot takes it over without a further retain.
    if (!self)
    {
        if (request)
            request->Release();
        return;
    }
    RequestField(self) = request;
}

bool WWW_Get_Custom_PropIsDone(ScriptingObjectPtr self) { return RequireRequest(self).IsDone(); }

System::String* WWW_Get_Custom_PropError(ScriptingObjectPtr self)
{
    // A null result tells the script that there is no error.
    const char* error = RequireRequest(self).GetError();
    return error ? System::String::New(error).Get() : nullptr;
}

Bytes* WWW_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    WWW& request = RequireRequest(self);
    if (request.GetType() == 2)
    {
        ErrorString(kCachedDataError);
        return nullptr;
    }
    // The policy is tested before completion, so a refused request raises even while it is still
    // loading. An allowed one that is not done yields an empty array rather than null.
    if (request.GetSecurityPolicy() != 1)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    if (!request.IsDone())
        return Bytes::New(0).Get();
    const size_t size = request.GetSize();
    // A managed array holds at most 2^31 - 1 bytes; a larger body must not wrap.
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        Aotrun::RaiseOverflow("Arithmetic operation resulted in an overflow.");
    Bytes* bytes = Bytes::New(static_cast<int32_t>(size)).Get();
    if (size)
        std::memcpy(bytes->Data(), request.GetData(), size);
    return bytes;
}

System::String* WWW_Get_Custom_PropResponseHeadersString(ScriptingObjectPtr self)
{
    return System::String::New(RequireRequest(self).GetResponseHeaders()).Get();
}
} // namespace

// Unlike RequireRequest this never raises, so native callers must test the result themselves.
WWW* GetWWWOfWrapper(ScriptingObjectPtr wrapper) { return wrapper ? RequestField(wrapper) : nullptr; }

void Register_KeltoEngine_WWW_DestroyWWW()
{
    RegisterInternalCall("KeltoEngine.WWW::DestroyWWW", &WWW_CUSTOM_DestroyWWW);
}
void Register_KeltoEngine_WWW_InitWWW() { RegisterInternalCall("KeltoEngine.WWW::InitWWW", &WWW_CUSTOM_InitWWW); }
void Register_KeltoEngine_WWW_get_isDone()
{
    RegisterInternalCall("KeltoEngine.WWW::get_isDone", &WWW_Get_Custom_PropIsDone);
}
void Register_KeltoEngine_WWW_get_error() { RegisterInternalCall("KeltoEngine.WWW::get_error", &WWW_Get_Custom_PropError); }
void Register_KeltoEngine_WWW_get_bytes() { RegisterInternalCall("KeltoEngine.WWW::get_bytes", &WWW_Get_Custom_PropBytes); }
void Register_KeltoEngine_WWW_get_responseHeadersString()
{
    RegisterInternalCall("KeltoEngine.WWW::get_responseHeadersString", &WWW_Get_Custom_PropResponseHeadersString);
}
