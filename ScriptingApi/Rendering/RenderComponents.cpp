// The component wrappers of meshes, renderers, 3D text and legacy particle
// emitters; each member resolves its internal call once, by full signature.
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/TextMesh.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
void MeshFilter::set_mesh(Ref<Mesh> value)
{
    // An empty Ref goes over as a null pointer, which is how the reference is cleared. Mesh.h must
    // be included here, because a Mesh that is only forward declared does not convert to
    // System::Object*.
    KELTO_ICALL(void (*)(System::Object*, System::Object*), "KeltoEngine.MeshFilter::set_mesh(KeltoEngine.Mesh)")(
        this, value.Get());
}

Ref<Mesh> MeshFilter::get_sharedMesh()
{
    return EngineResult<Mesh>(KELTO_ICALL(ObjectGetter, "KeltoEngine.MeshFilter::get_sharedMesh()")(this));
}

bool Renderer::get_enabled() { return KELTO_ICALL(BoolGetter, "KeltoEngine.Renderer::get_enabled()")(this); }
void Renderer::set_enabled(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.Renderer::set_enabled(System.Boolean)")(this, value);
}
Ref<Material> Renderer::get_material()
{
    // A read with a side effect: the call may store a new copy in slot 0, so code that only wants
    // to look at the materials should use get_sharedMaterials.
    return EngineResult<Material>(KELTO_ICALL(ObjectGetter, "KeltoEngine.Renderer::get_material()")(this));
}
void Renderer::set_material(Ref<Material> value)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*),
                "KeltoEngine.Renderer::set_material(KeltoEngine.Material)")(this, value.Get());
}
Ref<Aotrun::ArrayOf<Ref<Material>>> Renderer::get_sharedMaterials()
{
    // EngineObjectArray only reinterprets the pointer; no second array is made and no element is
    // converted. This holds only while a Ref<Material> element is laid out as one plain wrapper
    // reference.
    return EngineObjectArray<Material>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Renderer::get_sharedMaterials()")(this));
}
Ref<Aotrun::ArrayOf<Ref<Material>>> Renderer::get_materials()
{
    // The conversion is the same as for get_sharedMaterials; the signature string alone decides
    // whether the caller gets the slots' own materials or the renderer's copies.
    return EngineObjectArray<Material>(KELTO_ICALL(ArrayGetter, "KeltoEngine.Renderer::get_materials()")(this));
}
int32_t Renderer::get_sortingLayerID()
{
    return KELTO_ICALL(IntGetter, "KeltoEngine.Renderer::get_sortingLayerID()")(this);
}
int32_t Renderer::get_sortingOrder() { return KELTO_ICALL(IntGetter, "KeltoEngine.Renderer::get_sortingOrder()")(this); }

void TextMesh::set_text(Ref<System::String> value)
{
    // The managed string is passed as it is; no conversion of its text happens on this side.
    KELTO_ICALL(void (*)(System::Object*, System::String*), "KeltoEngine.TextMesh::set_text(System.String)")(
        this, value.Get());
}

void ParticleEmitter::set_emit(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.ParticleEmitter::set_emit(System.Boolean)")(this, value);
}
float ParticleEmitter::get_minEmission()
{
    return KELTO_ICALL(FloatGetter, "KeltoEngine.ParticleEmitter::get_minEmission()")(this);
}
float ParticleEmitter::get_maxEmission()
{
    return KELTO_ICALL(FloatGetter, "KeltoEngine.ParticleEmitter::get_maxEmission()")(this);
}
int32_t ParticleEmitter::get_particleCount()
{
    return KELTO_ICALL(IntGetter, "KeltoEngine.ParticleEmitter::get_particleCount()")(this);
}
// Draws a random count between the two emission limits and hands it to Emit2. Truncation can take
// the count below the minimum: with limits 2.5 and 4, a draw of 3.7 emits 3 particles and a draw
// of 2.6 emits 2. Limits that are both below 1 emit none.
void ParticleEmitter::Emit()
{
    // The limits stay floats until after the draw, so their fractions still weigh in the result;
    // truncating 2.5 and 3.5 first would draw between 2 and 3 instead.
    const float min = get_minEmission();
    const float max = get_maxEmission();
    Emit2(Aotrun::ToInt32(Random::Range(min, max)));
}
// Both public overloads end in Emit2, which keeps a single internal call for emission. The count
// is passed on unchanged, zero and negative values included.
void ParticleEmitter::Emit(int32_t count) { Emit2(count); }
void ParticleEmitter::Emit2(int32_t count)
{
    KELTO_ICALL(void (*)(System::Object*, int32_t), "KeltoEngine.ParticleEmitter::Emit2(System.Int32)")(this, count);
}
} // namespace KeltoEngine

// The registrations stand at global scope, so each type is written with its full namespace.
KELTO_REGISTER_CLASS(KeltoEngine::MeshFilter, "KeltoEngine", "KeltoEngine", "MeshFilter") {}
KELTO_REGISTER_CLASS(KeltoEngine::Renderer, "KeltoEngine", "KeltoEngine", "Renderer") {}
KELTO_REGISTER_CLASS(KeltoEngine::TextMesh, "KeltoEngine", "KeltoEngine", "TextMesh") {}
KELTO_REGISTER_CLASS(KeltoEngine::ParticleEmitter, "KeltoEngine", "KeltoEngine", "ParticleEmitter") {}
