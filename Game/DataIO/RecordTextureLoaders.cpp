/*
 * Loads pictures step by step, as enumerators that a caller advances. The first MoveNext starts
 * the work and puts what it yields in current; for a web request, the next one stores the picture
 * in the record or bundle, and false ends the run. The caller must let the request in current
 * finish before advancing again, since the following step reads its texture.
 */
#include "Game/DataIO/RecordTextureLoaders.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/DataIO/DataRecord.h"
#include "Game/DataIO/RecordBundle.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::Texture2D;
using KeltoEngine::WWW;
using System::String;

namespace
{
// Steps after the first: waiting on the web request, or on the resource's
// texture for one advance.
constexpr int32_t kAfterRequest = 1;
constexpr int32_t kAfterResource = 2;
constexpr int32_t kFinished = -1;

[[noreturn]] void RaiseLoaderRestart() { Raise<System::NotSupportedException>("a picture loader cannot be restarted"); }
} // namespace

// A colon past the first character marks a web address: "web:a" gives 3 and is one, "icons/a"
// gives -1 and is not.
bool DataRecordTextureLoader::IsWebAddress(Ref<String> path) { return path->LastIndexOf(u':') > 0; }

bool DataRecordTextureLoader::MoveNext()
{
    const int32_t step = state;
    // Set to finished up front, so a step that raises or ends the run is not run again; steps that
    // continue overwrite it.
    state = kFinished;
    switch (step)
    {
    case 0:
        workingPath = path;
        record->texturePath = workingPath;
        LogInDevelopment("DataRecord: picture from "_s + workingPath);
        // A null path ends the run at once; texturePath is then null and the record's texture is
        // left as it was.
        if (!workingPath)
            return Finish();
        if (IsWebAddress(workingPath))
        {
            request = New<WWW>(workingPath);
            current = request;
            state = kAfterRequest;
            return true;
        }
        // The picture is stored within this step; As gives null when the result is not a
        // Texture2D. The step after it only ends the run.
        record->texture =
            As<Texture2D>(KeltoEngine::Resources::Load(workingPath, TypeObjectOf<Texture2D>()));
        current = record->texture;
        state = kAfterResource;
        return true;
    case kAfterRequest:
        record->texture = request->GetTexture(false);
        return Finish();
    case kAfterResource:
        return Finish();
    default:
        return false;
    }
}

bool DataRecordTextureLoader::Finish()
{
    LogInDevelopment("DataRecord: picture "_s + record->texture);
    state = kFinished;
    return false;
}

Ref<System::Object> DataRecordTextureLoader::get_Current() { return current; }
void DataRecordTextureLoader::Dispose() { state = kFinished; }
void DataRecordTextureLoader::Reset() { RaiseLoaderRestart(); }

bool RecordBundleTextureLoader::MoveNext()
{
    const int32_t step = state;
    state = kFinished;
    if (step == 0)
    {
        // Checked at the first advance, not when the loader is made, so a spare loader started
        // after another one delivered the picture makes no request.
        if (bundle->texture || String::IsNullOrEmpty(bundle->textureAddress.Get()))
            return false;
        request = New<WWW>(bundle->textureAddress);
        current = request;
        state = kAfterRequest;
        return true;
    }
    if (step == kAfterRequest)
    {
        bundle->texture = request->GetTexture(false);
        LogInDevelopment("RecordBundle: picture "_s + bundle->texture);
    }
    return false;
}

Ref<System::Object> RecordBundleTextureLoader::get_Current() { return current; }
void RecordBundleTextureLoader::Dispose() { state = kFinished; }
void RecordBundleTextureLoader::Reset() { RaiseLoaderRestart(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::DataRecordTextureLoader, "Assembly-CSharp", "Game", "DataRecordTextureLoader")
{
    c.Implements<System::Collections::IEnumerator>();
    c.Implements<System::IDisposable>();
}
KELTO_REGISTER_CLASS(Game::RecordBundleTextureLoader, "Assembly-CSharp", "Game", "RecordBundleTextureLoader")
{
    // RecordBundle::LoadTexture casts the loader to IEnumerator, which relies on the interface
    // declared here.
    c.Implements<System::Collections::IEnumerator>();
    c.Implements<System::IDisposable>();
}
