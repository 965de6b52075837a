// The value look-ups that resolve a property name against the device's
// built-in values, a sheet, the global sheet and the defaults.

#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/PropertySheet_Local.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/TexEnv.h"

#include <algorithm>

namespace Shadewright
{
namespace
{
// Shared default for array look-ups; it holds 16 floats, so a count returned with it must not
// exceed 16.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool IsBuiltinName(int name)
{
    // -1 has every bit set and would pass the mask test, so it is excluded first.
    return name != -1 && (uint32_t(name) & FastPropertyName::kKindMask) != 0;
}

// An environment fits when a texture was assigned to it explicitly and it has
// the asked dimension (5: any).
inline bool Fits(const TexEnv* env, int dimension)
{
    return env && env->HasAssignedTexture() && (dimension == kTexDimAny || env->GetDimension() == dimension);
}

// Arrays of the sheet are used when they hold what is wanted; more than 16
// wanted accepts any length.
const float* FindArray(const PropertySheet* sheet, int name, int wanted, int& count)
{
    // count is written only on success. With 4 held and 16 wanted the array is refused; with 20
    // held and 32 wanted it is used with count 20; with 16 held and 4 wanted count is 4.
    int held = 0;
    const float* values = sheet ? sheet->GetFloatArray(name, held) : nullptr;
    if (!values || (wanted <= 16 && held < wanted))
        return nullptr;
    count = std::min(held, wanted);
    return values;
}
// Only a vector name reads the vector table: another kind's index would read
// an unrelated (or missing) entry.
const Vector4f* BuiltinVector(int name)
{
    return GetDeviceBuiltinVector(name);
}

const float* BuiltinFloat(int name)
{
    // A built-in read as a float gives the x component of its vector.
    const Vector4f* builtin = GetDeviceBuiltinVector(name);
    return builtin ? &builtin->x : nullptr;
}

// table is the PropertySheet getter that picks the map to search. The result is a reference into
// the global sheet or fallback itself, so fallback must outlive the call; the callers pass the
// shared zeros.
template<class T, class Table>
const T& LookupGlobal(int name, int& source, Table table, const T& fallback)
{
    if (const PropertySheet* global = GetGlobalPropertySheet())
    {
        if (const T* value = (global->*table)().Find(name))
        {
            source = kValueSourceGlobal;
            return *value;
        }
    }
    source = kValueSourceDefault;
    return fallback;
}

// LookupSheetFirst sends names here whose unsigned value is at least 0x40000000, which includes -1
// (0xFFFFFFFF). Neither sheet is searched: a name without a built-in value gets fallback.
template<class T>
const T& LookupSpecial(int name, int& source, const T* (*builtinValue)(int), const T& fallback)
{
    if (name == -1)
    {
        source = kValueSourceNoName;
        return fallback;
    }
    if (const T* builtin = builtinValue(name))
    {
        source = kValueSourceBuiltin;
        return *builtin;
    }
    source = kValueSourceDefault;
    return fallback;
}
} // namespace

const float& GetGlobalFloatValue(int name, int& source)
{
    return LookupGlobal<float>(name, source, &PropertySheet::GetFloats, kZeroFloat);
}

const Vector4f& GetGlobalVectorValue(int name, int& source)
{
    return LookupGlobal<Vector4f>(name, source, &PropertySheet::GetVectors, kZeroVector);
}

const float& GetSpecialFloatValue(int name, int& source)
{
    return LookupSpecial<float>(name, source, &BuiltinFloat, kZeroFloat);
}

const Vector4f& GetSpecialVectorValue(int name, int& source)
{
    return LookupSpecial<Vector4f>(name, source, &BuiltinVector, kZeroVector);
}

const float* GetFloatArrayValue(const PropertySheet* sheet, int name, int wanted, int& count, int& source)
{
    // The identity and built-in matrices have 16 floats, so 32 wanted gives 16, and a negative
    // wanted gives 0.
    const int defaultCount = std::clamp(wanted, 0, 16);
    if (name == -1)
    {
        source = kValueSourceNoName;
        count = defaultCount;
        return kIdentity;
    }
    if (IsBuiltinName(name))
    {
        // A built-in name without a matrix goes straight to the identity; the sheets are not
        // tried.
        if (const Matrix4x4f* builtin = GetDeviceBuiltinMatrix(name))
        {
            source = kValueSourceBuiltin;
            count = defaultCount;
            return builtin->GetPtr();
        }
    }
    else
    {
        // An array that is too short counts as absent, so the global sheet can still answer for a
        // name this sheet holds.
        if (const float* values = FindArray(sheet, name, wanted, count))
        {
            source = kValueSourceSheet;
            return values;
        }
        if (const float* values = FindArray(GetGlobalPropertySheet(), name, wanted, count))
        {
            source = kValueSourceGlobal;
            return values;
        }
    }
    source = kValueSourceDefault;
    count = defaultCount;
    return kIdentity;
}

const uint64_t& GetBufferValue(const PropertySheet* sheet, int name, int& source)
{
    if (name == -1)
    {
        source = kValueSourceNoName;
        return kZeroBuffer;
    }
    // Buffers have no built-in step. A zero handle in the sheet does not hide a non-zero one in
    // the global sheet.
    const uint64_t* value = sheet ? sheet->GetBuffers().Find(name) : nullptr;
    if (value && *value != 0)
    {
        source = kValueSourceSheet;
        return *value;
    }
    const PropertySheet* global = GetGlobalPropertySheet();
    value = global ? global->GetBuffers().Find(name) : nullptr;
    if (value && *value != 0)
    {
        source = kValueSourceGlobal;
        return *value;
    }
    source = kValueSourceDefault;
    return kZeroBuffer;
}

// Tries candidates in order and returns the first that fits. source is set before each test, so a
// candidate that fails leaves a value that a later step overwrites, at the latest the default at
// the end.
TexEnv* GetTexEnvValue(const PropertySheet* sheet, int name, int dimension, int& source)
{
    // Not exclusive: when the built-in does not fit, the sheets are still searched under the same
    // name.
    if (IsBuiltinName(name))
    {
        source = kValueSourceBuiltin;
        TexEnv* builtin = GetDeviceBuiltinTexEnv(name);
        if (Fits(builtin, dimension))
            return builtin;
    }
    if (TexEnv* own = sheet && name != -1 ? sheet->GetTexEnv(name) : nullptr)
    {
        source = kValueSourceSheet;
        if (Fits(own, dimension))
            return own;
        // Reached when the sheet has the property but its environment does not fit, for example a
        // 2D texture where a cube is asked for. The default texture name is then tried, as a
        // built-in or in the global sheet; -1 means there is none.
        const int fallbackName = own->GetDefaultTextureName();
        if (IsBuiltinName(fallbackName))
        {
            source = kValueSourceBuiltin;
            TexEnv* builtin = GetDeviceBuiltinTexEnv(fallbackName);
            if (Fits(builtin, dimension))
                return builtin;
        }
        else if (const PropertySheet* global = GetGlobalPropertySheet(); global && fallbackName != -1)
        {
            source = kValueSourceGlobal;
            TexEnv* fallback = global->GetTexEnv(fallbackName);
            if (Fits(fallback, dimension))
                return fallback;
        }
    }
    // Also reached when the sheet's own environment and its default texture both failed, this time
    // with the property's own name.
    if (const PropertySheet* global = GetGlobalPropertySheet(); global && name != -1)
    {
        source = kValueSourceGlobal;
        TexEnv* env = global->GetTexEnv(name);
        if (Fits(env, dimension))
            return env;
    }
    source = kValueSourceDefault;
    return GetDefaultTexEnv(dimension);
}

TexEnv* GetTexEnvAnyDimension(int name, const PropertySheet* sheet)
{
    int source = 0;
    return GetTexEnvValue(sheet, name, kTexDimAny, source);
}

void GetTexEnvDimensionAndTexGen(const PropertySheet* sheet, int name, int& dimension, int& texGen)
{
    const TexEnv* env = nullptr;
    // Unlike GetTexEnvValue, a built-in name is looked up only in the device, and no fit is
    // tested.
    if (IsBuiltinName(name))
        env = GetDeviceBuiltinTexEnv(name);
    else if (name != -1)
    {
        // An environment in the sheet hides the global one even when it has no texture.
        env = sheet ? sheet->GetTexEnv(name) : nullptr;
        if (!env)
        {
            const PropertySheet* global = GetGlobalPropertySheet();
            env = global ? global->GetTexEnv(name) : nullptr;
        }
    }
    dimension = env ? env->GetDimension() : -1;
    texGen = env ? env->GetTexGen() : -1;
}
} // namespace Shadewright
