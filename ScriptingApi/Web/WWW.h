#pragma once
// KeltoEngine.WWW: the script-side handle of one web request, started by its
// constructor and run by the platform between script calls. Every property
// asks the native request again (nothing is cached); a coroutine that yields
// the request resumes once it is done. Dispose cancels and releases it.
//
// Thread: main thread (the finalizer too).

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"

namespace System::Collections
{
class Hashtable;
}
namespace System::Text
{
class Encoding;
}

namespace KeltoEngine
{
class WWWForm;
class Texture2D;

class WWW : public System::Object
{
    KELTO_MANAGED_CLASS(WWW, System::Object)

    using Bytes = Aotrun::Array<uint8_t>;
    using String = System::String;
    using Strings = Aotrun::Array<System::String>;
    using Headers = System::Collections::Generic::Dictionary<System::String, System::String>;

    // The native request (one reference); null once disposed.
    KELTO_FIELD(internal, void*, m_Ptr);

    KELTO_CTOR(public, (Aotrun::Ref<String> url));
    KELTO_CTOR(public, (Aotrun::Ref<String> url, Aotrun::Ref<WWWForm> form));
    KELTO_CTOR(public, (Aotrun::Ref<String> url, Aotrun::Ref<Bytes> postData, Aotrun::Ref<Headers> headers));

    KELTO_METHOD(public, void, Dispose, ());
    void Finalize() override;

    KELTO_METHOD(public, bool, get_isDone, ());
    // Null while running and after success.
    KELTO_METHOD(public, Aotrun::Ref<String>, get_error, ());
    // Empty while running; a copy of every received byte once done.
    KELTO_METHOD(public, Aotrun::Ref<Bytes>, get_bytes, ());
    KELTO_METHOD(public, Aotrun::Ref<String>, get_responseHeadersString, ());
    // Raise KeltoException before the request is done.
    KELTO_METHOD(public, Aotrun::Ref<Headers>, get_responseHeaders, ());
    KELTO_METHOD(public, Aotrun::Ref<String>, get_text, ());
    // A new texture of the downloaded JPEG or PNG image (the 8 x 8 error
    // picture before the request is done or for other bytes); with
    // markNonReadable the texture drops its CPU copy once uploaded.
    KELTO_METHOD(public, Aotrun::Ref<Texture2D>, GetTexture, (bool markNonReadable));
    KELTO_METHOD(public, Aotrun::Ref<Texture2D>, get_texture, ());

    // Names and values alternately; null for a null table.
    KELTO_METHOD(public_static, Aotrun::Ref<Strings>, FlattenHeaders,
                 (Aotrun::Ref<System::Collections::Hashtable> headers));
    KELTO_METHOD(public_static, Aotrun::Ref<Strings>, FlattenHeaders, (Aotrun::Ref<Headers> headers));
    // "Name: value" lines to a dictionary under upper-cased names; a status
    // line goes under "STATUS".
    KELTO_METHOD(public_static, Aotrun::Ref<Headers>, ParseHeaderString, (Aotrun::Ref<String> text));

    KELTO_METHOD(public_static, Aotrun::Ref<System::Text::Encoding>, get_asciiEncoding, ());
    KELTO_METHOD(public_static, Aotrun::Ref<String>, EscapeUrlString, (Aotrun::Ref<String> s));
    KELTO_METHOD(public_static, Aotrun::Ref<String>, EscapeUrlString,
                 (Aotrun::Ref<String> s, Aotrun::Ref<System::Text::Encoding> e));
    KELTO_METHOD(public_static, Aotrun::Ref<String>, UnescapeUrlString, (Aotrun::Ref<String> s));
    KELTO_METHOD(public_static, Aotrun::Ref<String>, UnescapeUrlString,
                 (Aotrun::Ref<String> s, Aotrun::Ref<System::Text::Encoding> e));

    static constexpr const char* kNotDoneHeadersMessage = "WWW is not finished downloading yet";
    static constexpr const char* kNotDoneTextMessage = "WWW is not ready downloading yet";

private:
    KELTO_METHOD(private, void, InitWWW, (Aotrun::Ref<String> url, Aotrun::Ref<Bytes> postData,
                                          Aotrun::Ref<Strings> headers));
    KELTO_METHOD(private, void, DestroyWWW, (bool cancel));
    KELTO_METHOD(private, Aotrun::Ref<System::Text::Encoding>, GetTextEncoding, ());
};
} // namespace KeltoEngine
