#pragma once
// What animation curves may drive on a renderer: its material references
// ("m_Materials.Array.data[i]", object-reference curves) and the float values
// of its materials ("material.<name>" for a float, "material.<name>.<c>" for
// one component c of a colour (r g b a) or vector (x y z w)), written into the
// renderer's custom property block. The animation system calls these through
// its binding table; parse failures are quiet ("not handled").
//
// Main thread only.

#include <cstdint>
#include <string>

class Renderer;

// The curve type code of a float binding.
constexpr int kRendererFloatCurveType = 100002;

struct RendererMaterialReferenceBinding
{
    // False unless the attribute is "m_Materials.Array.data[<n>]" on an
    // object-reference curve with n other than -1; index := n.
    static bool Parse(const std::string& attribute, bool isObjectReferenceCurve, int32_t& index);
    // The material class (21) the curve's objects must be.
    static int32_t GetObjectClassID();
    // 0 outside the material list.
    static int32_t ReadReference(const Renderer& renderer, int32_t index);
    // Ignored outside the material list.
    static void WriteReference(Renderer& renderer, int32_t index, int32_t instanceID);
};

// The binding word: bits 0-27 the property (before Bind: the low 28 bits of
// the name's CRC-32; after: the property name ID), bits 28-29 the component,
// bits 30-31 the kind.
struct RendererMaterialValueBinding
{
    enum Kind : uint32_t
    {
        kVectorComponent = 0,
        kColorComponent = 1,
        kFloat = 2,
    };

    static bool Parse(const std::string& attribute, bool isObjectReferenceCurve, uint32_t& word);
    // Replaces the hash by the registered property's ID (-1's low bits when
    // none); returns kRendererFloatCurveType.
    static int Bind(uint32_t& word);
    static uint32_t MakeWord(uint32_t property, uint32_t component, Kind kind);
    static int32_t GetProperty(uint32_t word);
    static uint32_t GetComponent(uint32_t word) { return (word >> 28) & 3u; }
    static Kind GetKind(uint32_t word) { return Kind(word >> 30); }

    // The renderer's own value first, else the first material that has the
    // property, else 0.
    static float ReadFloat(Renderer& renderer, uint32_t word);
    // Into the renderer's custom property block (colours from sRGB to linear
    // when the active colour space is linear); rehashes the block.
    static void WriteFloat(Renderer& renderer, uint32_t word, float value);
};
