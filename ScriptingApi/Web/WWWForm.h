#pragma once
// KeltoEngine.WWWForm: fields for a web request's body. URL-encoded until the
// first binary field, multipart form data from then on (the whole body
// switches). Its boundary is 40 ASCII letters and digits; a boundary that
// occurs in a field is drawn again before the headers or the body use it.
//
// Thread: main thread.

#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/Managed.h"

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
class WWWForm : public System::Object
{
    KELTO_MANAGED_CLASS(WWWForm, System::Object)

    using Bytes = Aotrun::Array<uint8_t>;
    using String = System::String;

    void ctor();

    KELTO_METHOD(public, void, AddTextField, (Aotrun::Ref<String> fieldName, Aotrun::Ref<String> value));
    KELTO_METHOD(public, void, AddTextField,
                 (Aotrun::Ref<String> fieldName, Aotrun::Ref<String> value, Aotrun::Ref<System::Text::Encoding> e));
    KELTO_METHOD(public, void, AddBinaryField, (Aotrun::Ref<String> fieldName, Aotrun::Ref<Bytes> contents));
    KELTO_METHOD(public, void, AddBinaryField,
                 (Aotrun::Ref<String> fieldName, Aotrun::Ref<Bytes> contents, Aotrun::Ref<String> fileName,
                  Aotrun::Ref<String> mimeType));
    // One entry: "Content-Type".
    KELTO_METHOD(public, Aotrun::Ref<System::Collections::Hashtable>, get_requestHeaders, ());
    KELTO_METHOD(public, Aotrun::Ref<Bytes>, get_body, ());

    KELTO_FIELD(private, Aotrun::Ref<System::Collections::Generic::List<Bytes>>, values);
    KELTO_FIELD(private, Aotrun::Ref<System::Collections::Generic::List<String>>, names);
    KELTO_FIELD(private, Aotrun::Ref<System::Collections::Generic::List<String>>, fileNames);
    KELTO_FIELD(private, Aotrun::Ref<System::Collections::Generic::List<String>>, contentTypes);
    KELTO_FIELD(private, Aotrun::Ref<Bytes>, boundary);
    KELTO_FIELD(private, bool, hasBinaryFields);

private:
    void DrawBoundary();
    // Draws again while the boundary occurs in a name, file name, content type
    // or value.
    void MakeBoundaryUnique();
};
} // namespace KeltoEngine
