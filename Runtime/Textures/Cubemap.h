#pragma once
// Cubemap: a Texture2D whose six images are the square power-of-two faces of
// a cube (+X, -X, +Y, -Y, +Z, -Z), uploaded together as one cube texture.
// It keeps Texture2D's storage, pending-upload queue, release and restore,
// readable flag and serialized form; faces go up unchanged (no size
// adaptation, no padded copy, no skipped levels) and always clamp.
//
// Thread: main thread, as Texture2D.

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Objects/PPtr.h"

#include <vector>

class Cubemap : public Texture2D
{
    KELTO_DECLARE_OBJECT(Cubemap, Texture2D)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Six null source references; otherwise as Texture2D.
    Cubemap(MemLabel label, ObjectCreationMode mode);
    ~Cubemap() override;

    int GetDimension() const override { return kTexDimCube; }

    // Edges must be powers of two ("Texture has non-power of two size"; 0
    // passes) and equal ("Cubemap faces must be square"); then six images of
    // width x width whatever imageCount says.
    bool InitStorage(int width, int height, int32_t format, int32_t flags, int imageCount,
                     void* nativeTexture) override;
    // The six faces as one cube texture; wrap mode becomes clamp. Storage
    // that is not six square faces is logged and not uploaded.
    void UploadToDevice(bool fullReupload) override;
    // As Texture2D, and "Cubemap must have 6 faces" unless there are six.
    void GenerateMipMapsForAllImages() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The editor's source textures: carried through files, unused here.
    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

    // The built-in maker: a hidden size x size cube map, each face generated
    // from the direction of its texel centres, uploaded with its one level.
    static Texture* CreateBuiltin(int size, int32_t format, BuiltinCubeGenerator generator);

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
