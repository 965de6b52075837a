#pragma once
// Sdk: the physics kit's root: parameters shared by its scenes, the scenes,
// and the cooked meshes they use. createSdk makes one; release frees it with
// everything it still holds.
//
// Note: body sleeping runs on Bullet's process-wide deactivation time, which
// the first SDK sets to the kit's wake counter (0.4 s).
//
// Thread: one thread at a time for the SDK's own calls; each scene belongs to
// one thread at a time (see Scene.h).

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

#include <cstdint>

namespace PhysicsKit
{
struct SceneDesc;
struct SimpleTriangleMesh;
class ClothMesh;

class Sdk
{
public:
    // Frees the scenes and meshes still alive, then the SDK.
    virtual void release() = 0;

    // Unknown parameters are refused (kit error, false).
    virtual bool setParameter(Parameter parameter, float value) = 0;
    virtual float getParameter(Parameter parameter) const = 0;

    virtual Scene* createScene(const SceneDesc& desc) = 0;
    virtual void releaseScene(Scene& scene) = 0;
    virtual uint32_t getNbScenes() const = 0;

    // Null (and a kBadStream error) when the stream does not hold a valid
    // cooked mesh of that kind; the stream is read from its position.
    virtual TriangleMesh* createTriangleMesh(Stream& stream) = 0;
    virtual void releaseTriangleMesh(TriangleMesh& mesh) = 0;
    virtual ConvexMesh* createConvexMesh(Stream& stream) = 0;
    virtual void releaseConvexMesh(ConvexMesh& mesh) = 0;
    virtual uint32_t getNbTriangleMeshes() const = 0;
    virtual uint32_t getNbConvexMeshes() const = 0;

    // Null (and a kInvalidParameter error) for a mesh without triangles or
    // with an index out of range.
    virtual CCDSkeleton* createCCDSkeleton(const SimpleTriangleMesh& mesh) = 0;
    virtual void releaseCCDSkeleton(CCDSkeleton& skeleton) = 0;
    virtual uint32_t getNbCCDSkeletons() const = 0;

    // Cloth meshes cooked by cookClothMesh (Cloth.h); null (kBadStream) for
    // anything else. A released mesh still used by cloths goes with the last.
    virtual ClothMesh* createClothMesh(Stream& stream) = 0;
    virtual void releaseClothMesh(ClothMesh& mesh) = 0;
    virtual uint32_t getNbClothMeshes() const = 0;

    virtual ErrorOutput* getErrorOutput() const = 0;

protected:
    virtual ~Sdk() = default;
};

// output receives the kit's errors (may be null: errors are dropped).
Sdk* createSdk(ErrorOutput* output);
} // namespace PhysicsKit
