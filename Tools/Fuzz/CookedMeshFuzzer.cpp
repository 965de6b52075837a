// libFuzzer target for the physics kit's cooked-mesh readers: the input's
// first byte picks the kind (bit 0: convex, else triangle mesh), the rest is
// the stream. A mesh that reads is used once: a static shape made from it,
// a ray cast and a sphere test through it, then released. Built by
// run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).

#include "Platform/PhysicsKit/Actor.h"
#include "Platform/PhysicsKit/Cooking.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"
#include "Platform/PhysicsKit/Shape.h"
#include "Platform/PhysicsKit/Stream.h"

#include <cstdint>
#include <cstring>

namespace
{
using namespace PhysicsKit;

// Reads from the input as it stands; stores are not used by the readers.
struct InputStream final : Stream
{
    InputStream(const uint8_t* data, size_t size) : data(data), size(size) {}
    uint8_t readByte() override { return Read<uint8_t>(); }
    uint16_t readWord() override { return Read<uint16_t>(); }
    uint32_t readDword() override { return Read<uint32_t>(); }
    float readFloat() override { return Read<float>(); }
    double readDouble() override { return Read<double>(); }
    bool readBuffer(void* destination, uint32_t count) override
    {
        if (size - position < count)
            return false;
        std::memcpy(destination, data + position, count);
        position += count;
        return true;
    }
    Stream& storeByte(uint8_t) override { return *this; }
    Stream& storeWord(uint16_t) override { return *this; }
    Stream& storeDword(uint32_t) override { return *this; }
    Stream& storeFloat(float) override { return *this; }
    Stream& storeDouble(double) override { return *this; }
    Stream& storeBuffer(const void*, uint32_t) override { return *this; }

    template<class T>
    T Read()
    {
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static Sdk* s_Sdk = createSdk(nullptr);
    static Scene* s_Scene = s_Sdk->createScene(SceneDesc{});
    const bool convex = (data[0] & 1) != 0;
    InputStream stream(data + 1, size - 1);
    ActorDesc actor;
    ConvexShapeDesc convexShape;
    TriangleMeshShapeDesc meshShape;
    if (convex)
    {
        convexShape.meshData = s_Sdk->createConvexMesh(stream);
        if (!convexShape.meshData)
            return 0;
        actor.shapes.push_back(&convexShape);
    }
    else
    {
        meshShape.meshData = s_Sdk->createTriangleMesh(stream);
        if (!meshShape.meshData)
            return 0;
        actor.shapes.push_back(&meshShape);
    }
    Actor* made = s_Scene->createActor(actor);
    if (made)
    {
        RaycastHit hit;
        s_Scene->raycastClosestShape(Ray{Vec3{0.25f, 100, 0.25f}, Vec3{0, -1, 0}}, kAllShapes, hit, 0xFFFFFFFF, 1e30f);
        made->getShapes()[0]->checkOverlapSphere(Sphere{Vec3{0, 0, 0}, 0.5f});
        s_Scene->releaseActor(*made);
    }
    if (convex)
        s_Sdk->releaseConvexMesh(*convexShape.meshData);
    else
        s_Sdk->releaseTriangleMesh(*meshShape.meshData);
    return 0;
}
