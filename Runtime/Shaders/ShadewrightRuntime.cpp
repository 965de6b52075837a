/*
 * Keeps the shader runtime's process-wide objects in static variables and connects the graphics
 * device to them. Registration enters a start-up and a clean-up function and hands the device a
 * table of function pointers; start-up then makes the global sheet and the default texture
 * environments, and clean-up lets them go. Small adapters turn the references that some look-ups
 * return into the pointers the table holds. In the other direction, the built-in look-ups check a
 * name ID's kind and index before they reach into the current device's value tables.
 */
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Utilities/InitCleanup.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"

#include <climits>

namespace
{
bool s_Initialized = false;
Shadewright::PropertySheet* s_GlobalSheet = nullptr;
Shadewright::TexEnv* s_DefaultTexEnvs[kTexDimAny + 1] = {};
int s_GlobalMaximumLOD = INT_MAX;
void (*s_ParseContextCleanup)() = nullptr;

// The device's tables, for a built-in ID of one kind with an index inside
// the table of that kind.
int BuiltinIndex(int nameID, uint32_t kind, int count)
{
    // -1 is tested by itself because as an unsigned number it has every bit set, so its masked
    // kind equals the whole mask and could pass for a real kind.
    if (nameID == -1 || (uint32_t(nameID) & FastPropertyName::kKindMask) != kind)
        return -1;
    const int index = int(uint32_t(nameID) & FastPropertyName::kIndexMask);
    return index < count ? index : -1;
}

BuiltinShaderParamValues* DeviceValues()
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    return device ? &device->GetBuiltinParamValues() : nullptr;
}

// --- The graphics device's service entries.
Shadewright::TexEnv* CreateBuiltinTexEnv(int)
{
    return new Shadewright::TexEnv();
}

void DestroyTexEnv(Shadewright::TexEnv* env)
{
    delete env;
}

const float* DeviceFloatValue(const Shadewright::PropertySheet* sheet, int nameID, int& source)
{
    // The pointer leads to the value the look-up refers to, not to a copy, so it is good only
    // while that value stays where it is.
    return &Shadewright::GetFloatValue(sheet, nameID, source);
}

const float* DeviceVectorValue(const Shadewright::PropertySheet* sheet, int nameID, int& source)
{
    return Shadewright::GetVectorValue(sheet, nameID, source).GetPtr();
}

const uint64_t* DeviceBufferValue(const Shadewright::PropertySheet* sheet, int nameID, int& source)
{
    return &Shadewright::GetBufferValue(sheet, nameID, source);
}

void DevicePrepareTexEnvData(Shadewright::TexEnv* env, int nameID, int matrixNameID,
                             const Shadewright::PropertySheet* sheet, TextureBindingRecord& record)
{
    env->PrepareData(nameID, matrixNameID, sheet, record);
}
} // namespace

void InitializeShadewright()
{
    // A second call stops here; going on would overwrite the pointers to the first sheet and
    // environments and leak them.
    if (s_Initialized)
        return;
    s_Initialized = true;
    s_GlobalMaximumLOD = INT_MAX;
    s_GlobalSheet = new Shadewright::PropertySheet();
    for (int dimension = 0; dimension <= kTexDimAny; ++dimension)
    {
        auto* env = new Shadewright::TexEnv();
        env->SetDimension(dimension);
        env->SetDeclaredDimension(dimension);
        s_DefaultTexEnvs[dimension] = env;
    }
    Shadewright::InitializeGrabPasses();
    InstallShadewrightDeviceServices();
}

void CleanupShadewright()
{
    if (s_GlobalSheet)
        s_GlobalSheet->Release();
    s_GlobalSheet = nullptr;
    // Iterating by reference clears the slots themselves, so GetDefaultTexEnv gives null after the
    // clean-up and a repeated clean-up deletes only null pointers.
    for (Shadewright::TexEnv*& env : s_DefaultTexEnvs)
    {
        delete env;
        env = nullptr;
    }
    Shadewright::ForgetGrabTextures();
    ReleasePropertyNames();
    ClearShaderTags();
    ShaderKeywordRegistry::Cleanup();
    SetCurrentShaderName(std::string());
    // The callback pointer is kept after the call, so a later start and clean-up runs it again
    // without setting it anew.
    if (s_ParseContextCleanup)
        s_ParseContextCleanup();
    s_Initialized = false;
}

bool IsShadewrightInitialized()
{
    return s_Initialized;
}

void InstallShadewrightDeviceServices()
{
    // Starting from the current table keeps the entries not assigned below; storing a fresh table
    // would wipe them.
    GfxDeviceServices services = GetGfxDeviceServices();
    services.createBuiltinTexEnv = &CreateBuiltinTexEnv;
    services.destroyTexEnv = &DestroyTexEnv;
    services.updatePrePassSupport = &UpdatePrePassSupport;
    services.getFloatValue = &DeviceFloatValue;
    services.getVectorValue = &DeviceVectorValue;
    services.getValueArray = &Shadewright::GetFloatArrayValue;
    services.getBufferValue = &DeviceBufferValue;
    services.getTexEnv = &Shadewright::GetTexEnvValue;
    services.prepareTexEnvData = &DevicePrepareTexEnvData;
    SetGfxDeviceServices(services);
}

void RegisterShadewrightCallbacks()
{
    GetInitCleanupRegistry().Register(&InitializeShadewright, &CleanupShadewright, 0);
    // The services are filled here as well as in InitializeShadewright; both store the same
    // function pointers, so the repetition changes nothing.
    InstallShadewrightDeviceServices();
}

int GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumShaderLOD(int lod)
{
    s_GlobalMaximumLOD = lod;
}

void SetShaderParseContextCleanup(void (*cleanup)())
{
    s_ParseContextCleanup = cleanup;
}

namespace Shadewright
{
PropertySheet* GetGlobalPropertySheet()
{
    return s_GlobalSheet;
}

TexEnv* GetDefaultTexEnv(int dimension)
{
    if (dimension < 0 || dimension > kTexDimAny)
        dimension = kTexDimAny;
    return s_DefaultTexEnvs[dimension];
}

Vector4f* GetDeviceBuiltinVector(int nameID)
{
    // An ID of another kind becomes index -1, which GetDeviceBuiltinVectorAt refuses, so this
    // needs no check of its own.
    return GetDeviceBuiltinVectorAt(BuiltinIndex(nameID, FastPropertyName::kBuiltinVector, kShaderVecCount));
}

Vector4f* GetDeviceBuiltinVectorAt(int index)
{
    BuiltinShaderParamValues* values = index >= 0 && index < kShaderVecCount ? DeviceValues() : nullptr;
    return values ? &values->vectors[index] : nullptr;
}

Matrix4x4f* GetDeviceBuiltinMatrix(int nameID)
{
    const int index = BuiltinIndex(nameID, FastPropertyName::kBuiltinMatrix, kShaderMatCount);
    BuiltinShaderParamValues* values = index >= 0 ? DeviceValues() : nullptr;
    return values ? &values->matrices[index] : nullptr;
}

TexEnv* GetDeviceBuiltinTexEnv(int nameID)
{
    const int index = BuiltinIndex(nameID, FastPropertyName::kBuiltinTexture, kShaderTexEnvCount);
    BuiltinShaderParamValues* values = index >= 0 ? DeviceValues() : nullptr;
    return values ? values->texEnvs[index] : nullptr;
}
} // namespace Shadewright
