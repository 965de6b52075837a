#pragma once
// The curve records of an animation clip and the clip's table of generic
// bindings, with their stream forms (the clip's transfer, AnimationClip.h,
// lists the order of the fields around them).
//
//   QuaternionCurve / Vector3Curve: "curve" (an "AnimationCurve" of
//     Quaternionf / Vector3f keys), "path" (the transform path below the
//     animated root).
//   FloatCurve: "curve" (float "AnimationCurve"), "attribute", "path",
//     "classID" (the animated component's class), "script" (its script when
//     it is one).
//   PPtrCurve: "curve" (a vector of "PPtrKeyframe": "time", "value"),
//     "attribute", "path", "classID", "script".
//   GenericBinding: Runtime/Objects/AnimationBinding.h.

#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/AnimationCurveTransfer.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>
#include <string>
#include <type_traits>

// Names the script class of a curve's component; a script asset belongs to
// the scripting bridge above this area, so only its class ID and name are
// needed here (the reference is never dereferenced by the clip).
struct ScriptAssetReference
{
    static constexpr int32_t kClassID = ClassID::ScriptAsset;
    static constexpr const char* kClassName = "ScriptAsset";
};
using ScriptAssetPPtr = PPtr<ScriptAssetReference>;

// A transform curve: rotation ("QuaternionCurve") or position and scale
// ("Vector3Curve") keys of the transform at path.
template<class T>
struct TransformCurve
{
    std::string path;
    AnimationCurveTpl<T> curve{};
    uint32_t hash = 0; // the legacy binding's identifier hash, once computed (not stored)

    static const char* GetTypeString()
    {
        return std::is_same_v<T, Quaternionf> ? "QuaternionCurve" : "Vector3Curve";
    }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};
using QuaternionCurve = TransformCurve<Quaternionf>;
using Vector3Curve = TransformCurve<Vector3f>;

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static constexpr const char* kTypeName = "PPtrKeyframe";
    static constexpr size_t kMinStreamSize = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

// A curve of a component property: "FloatCurve" over a float curve,
// "PPtrCurve" over a vector of "PPtrKeyframe".
template<class Curve>
struct ComponentCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    ScriptAssetPPtr script;
    Curve curve{};
    uint32_t hash = 0; // the legacy binding's identifier hash, once computed (not stored)

    static constexpr bool kFloat = std::is_same_v<Curve, AnimationCurve>;
    static const char* GetTypeString() { return kFloat ? "FloatCurve" : "PPtrCurve"; }
    static constexpr size_t kMinStreamSize = (kFloat ? 12 : 4) + 4 + 4 + 4 + 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};
using FloatCurve = ComponentCurve<AnimationCurve>;
using PPtrCurve = ComponentCurve<DynamicArray<PPtrKeyframe>>;

// Which object property each runtime curve of the muscle clip drives, and
// the objects its reference curves switch between.
struct AnimationClipBindingConstant
{
    DynamicArray<GenericBinding> genericBindings{kMemDynamicArray};
    DynamicArray<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static constexpr const char* kTypeName = "AnimationClipBindingConstant";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};
