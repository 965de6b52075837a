#include "Runtime/Rendering/DrawUtil.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include <algorithm>

void SetObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

void DrawMeshSubset(Mesh& mesh, const ChannelBindings& channels, int subsetIndex)
{
    const int count = int(mesh.GetSubMeshCount());
    if (count == 0)
        return;
    VBO* vbo = mesh.GetSharedVBO(channels.sourceMask);
    if (!vbo)
        return;
    const SubMesh& subMesh = mesh.GetSubMesh(uint32_t(std::clamp(subsetIndex, 0, count - 1)));
    vbo->Draw(channels, subMesh.firstByte, subMesh.indexCount, GfxPrimitiveType(subMesh.topology),
              subMesh.firstVertex, subMesh.vertexCount);
}
