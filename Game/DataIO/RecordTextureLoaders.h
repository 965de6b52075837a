#pragma once
// The picture loaders of the record toolkit: coroutine objects the caller
// advances once per frame (a component's coroutine runner does). MoveNext
// runs the next step and answers true while the loader waits (Current tells
// on what: the web request, or the resource's texture for one advance) and
// false once it has finished. Dispose finishes it; Reset raises
// NotSupportedException. Neither loader looks at the request's error: a
// failed request leaves whatever texture the finished request gives.
//
// Thread: main thread only.

#include "ScriptingApi/Web/WWW.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class DataRecord;
class RecordBundle;

// DataRecord::LoadTexture: sets the record's texturePath at the first
// advance; a path with ":" after its first character is fetched from the
// web, any other loaded from the resources as a 2D texture (anything else
// there gives no picture); a null path finishes at once.
class DataRecordTextureLoader : public System::Object
{
    KELTO_MANAGED_CLASS(DataRecordTextureLoader, System::Object)

    // The path as given, and the working copy the steps use.
    KELTO_FIELD(public, Ref<System::String>, path);
    KELTO_FIELD(private, Ref<System::String>, workingPath);
    KELTO_FIELD(private, Ref<KeltoEngine::WWW>, request);
    // 0 before the first step, -1 once finished.
    KELTO_FIELD(private, int32_t, state);
    KELTO_FIELD(private, Ref<System::Object>, current);
    KELTO_FIELD(public, Ref<DataRecord>, record);

    KELTO_METHOD(public, bool, MoveNext, ());
    KELTO_METHOD(public, Ref<System::Object>, get_Current, ());
    KELTO_METHOD(public, void, Dispose, ());
    KELTO_METHOD(public, void, Reset, ());

    // A web address rather than a resource path: ":" after the first character.
    static bool IsWebAddress(Ref<System::String> path);

private:
    bool Finish();
};

// RecordBundle::LoadTexture: fetches the bundle's textureAddress when the
// bundle has no picture yet and the address is set; else finishes at once.
class RecordBundleTextureLoader : public System::Object
{
    KELTO_MANAGED_CLASS(RecordBundleTextureLoader, System::Object)

    KELTO_FIELD(private, Ref<KeltoEngine::WWW>, request);
    KELTO_FIELD(private, int32_t, state);
    KELTO_FIELD(private, Ref<System::Object>, current);
    KELTO_FIELD(public, Ref<RecordBundle>, bundle);

    KELTO_METHOD(public, bool, MoveNext, ());
    KELTO_METHOD(public, Ref<System::Object>, get_Current, ());
    KELTO_METHOD(public, void, Dispose, ());
    KELTO_METHOD(public, void, Reset, ());
};
} // namespace Game
