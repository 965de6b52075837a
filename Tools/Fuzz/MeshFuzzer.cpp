// libFuzzer target for the Mesh read transfer: the stored form of a mesh
// (plain or compressed, with blend shapes, skin and packed bit vectors) read
// into a fresh mesh, which is then woken, drawn through the recording null
// device, read for triangles and bounds, written and read again. Built by
// run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).
//
// The first input byte's bit 0 selects the in-memory option that skips
// compression; the rest is the mesh's stream.
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus (meshes built in
// code, plain and at each compression level) and exits.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TransferFlags.h"


#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
int QuietConsole(int, const char*, va_list) { return 0; }

RecordingNullGfxDevice* s_Device = nullptr;

Mesh* NewMesh()
{
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    return mesh;
}

std::vector<uint8_t> Write(Mesh& mesh, uint32_t flags)
{
    return WriteTransferBytes(flags, [&](StreamWriteTransfer& transfer) { mesh.VirtualTransfer(transfer); });
}

void Read(Mesh& mesh, const uint8_t* data, size_t size, uint32_t flags)
{
    ReadTransferBytes(data, size, flags, [&](StreamReadTransfer& transfer) { mesh.VirtualTransfer(transfer); });
}

void WriteSeed(const std::string& folder, const char* name, uint8_t mode, Mesh& mesh, uint32_t flags)
{
    std::vector<uint8_t> bytes = Write(mesh, flags);
    bytes.insert(bytes.begin(), mode);
    WriteBytesToFile(bytes.data(), bytes.size(), folder + "/" + name);
}

void WriteSeeds(const std::string& folder)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}};
    const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    const ColorRGBA colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUv(0, uvs, 4);
    mesh->SetUv(1, uvs, 4);
    mesh->SetTangents(tangents, 4);
    mesh->SetColors(colors, 4);
    mesh->SetSubMeshCount(2, false);
    const int32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    const int32_t strip[4] = {0, 1, 3, 2};
    mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles);
    mesh->SetTriangles(strip, 4, 1, kPrimitiveTriangleStrip);
    mesh->GetSkin().assign(4, BoneInfluence{{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}});
    mesh->GetBindPoses().resize(4);
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    shapes.vertices.push_back({Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 2});
    shapes.shapes.push_back({0, 1, false, false});
    shapes.channels.push_back({"bulge", 7, 0, 1});
    shapes.fullWeights.push_back(100);
    WriteSeed(folder, "plain", 0, *mesh, 0);
    WriteSeed(folder, "plain-clone", 1, *mesh, kTransferCloneObject);
    const char* names[3] = {"level1", "level2", "level3"};
    for (int level = 1; level <= 3; ++level)
    {
        mesh->SetMeshCompression(uint8_t(level));
        WriteSeed(folder, names[level - 1], 0, *mesh, 0);
    }
    DestroySingleObject(mesh);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartMeshesEngine();
    s_Device = new RecordingNullGfxDevice();
    SetGfxDevice(s_Device);
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    SetConsoleOutputHook(&QuietConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t flags = (data[0] & 1) ? kTransferCloneObject : 0;
    Mesh* mesh = NewMesh();
    Read(*mesh, data + 1, size - 1, flags);
    mesh->AwakeAfterLoad(kAwakePlain);
    std::vector<int32_t> triangles;
    mesh->GetTriangles(triangles);
    mesh->RecalculateBounds();
    mesh->GetSharedVBO(kShaderChannelMaskAll);
    // What was accepted writes and reads again.
    const std::vector<uint8_t> again = Write(*mesh, flags);
    Mesh* copy = NewMesh();
    Read(*copy, again.data(), again.size(), flags);
    DestroySingleObject(copy);
    DestroySingleObject(mesh);
    s_Device->ClearCalls();
    return 0;
}
