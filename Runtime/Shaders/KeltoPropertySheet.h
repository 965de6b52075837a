#pragma once
// KeltoPropertySheet: a material's saved property values, as stored in the
// asset and as scripts set them: texture assignments with tiling and offset,
// floats, and colours (as set, never converted to linear space), each keyed
// by property name. They outlive shader changes: values the current shader
// does not declare stay here and come back when a shader declares them again.
//
// Serialized as "KeltoPropertySheet" (version 2): "m_TexEnvs", "m_Floats",
// "m_Colors", each a map whose keys are written as the property's name. The
// writer orders each map by name (byte order), not by name ID; the reader
// keeps the first of two entries with one name.
//
// Main thread only.

#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <map>

class Texture;
namespace Shadewright
{
class PropertySheet;
}

// A property name passes through the transfer visitors as its text
// ("FastPropertyName" with one "name" string); reading registers the name.
template<>
struct SerializeTraits<FastPropertyName>
{
    static const char* GetTypeString() { return "FastPropertyName"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 4;

    template<class TransferFunction>
    static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        std::string name;
        if constexpr (!TransferFunction::IsReading())
            name = data.IsValid() ? data.GetName() : "";
        transfer.Transfer(name, "name");
        if constexpr (TransferFunction::IsReading())
            data.Init(name.c_str());
    }
};

// One saved texture property. New: scale (1, 1), offset (0, 0), no texture.
struct KeltoTexEnv
{
    static constexpr const char* kTypeName = "KeltoTexEnv";
    static constexpr size_t kMinStreamSize = 24;

    Vector2f m_Scale{1, 1};
    Vector2f m_Offset{0, 0};
    PPtr<Texture> m_Texture;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class KeltoPropertySheet
{
public:
    static constexpr const char* kTypeName = "KeltoPropertySheet";

    using TexEnvMap = std::map<FastPropertyName, KeltoTexEnv>;
    using FloatMap = std::map<FastPropertyName, float>;
    using ColorMap = std::map<FastPropertyName, ColorRGBA>;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Enters each property of defaults (a shader's default sheet) that the
    // saved maps lack: floats, vectors as colours (except the derived "_ST"
    // and "_TexelSize" vectors of its textures) and textures with the
    // scale and offset of their texture matrix and no texture. True when
    // something was added; saved values are never overwritten.
    bool AddNewShaderProperties(const Shadewright::PropertySheet& defaults);
    // Gives sheet the saved value of every property it declares (adding none):
    // floats, vectors (colours converted to linear space while the active
    // colour space is linear), textures with scale and offset (a texture that
    // no longer resolves is null).
    void AssignDefinedPropertiesTo(Shadewright::PropertySheet& sheet) const;
    // Takes every entry of other whose name this sheet lacks (whole values).
    void AddMissingFrom(const KeltoPropertySheet& other);
    // Empties the three maps.
    void Clear();

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
