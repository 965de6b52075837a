// The absent procedural-material module: every caller finds no queue and
// skips; data holding a procedural material loads everything else.
#include "Runtime/Textures/Tests/TexturesTestFixture.h"

#include "Runtime/Textures/ProceduralMaterial.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureServices.h"

#include "Tools/DataBuilder/InMemoryForm.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include "Runtime/Shaders/Material.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <cstring>
#include <fstream>

TEST_F(TexturesTest, WithoutTheModuleEveryCallerSkipsQuietly)
{
    EXPECT_EQ(GetProceduralGenerationQueue(), nullptr);
    EXPECT_EQ(FindClassInfo(kProceduralMaterialClassID), nullptr);
    EXPECT_EQ(FindClassInfo(kProceduralTextureClassID), nullptr);

    // The service table is shared by the whole process, so this scope object confines what
    // InstallProceduralServices puts into it to the one test.
    ScopedTextureServices savedTextures(GetTextureServices());
    InstallProceduralServices();
    ASSERT_EQ(GetTextureServices().reloadProceduralMaterials, &ProceduralMaterial::ReloadAll);

    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitStorage(4, 4, kTexFormatRGBA32, 0, 1, nullptr));
    texture->UploadToDevice(false);
    // The capture opens only after the texture is set up, so the zero count at the end covers just
    // the calls that have to skip in silence.
    ConsoleCapture console;
    // A frame, a level load's wait, a texture reload after a lost context
    // and a per-renderer material copy.
    UpdateProceduralGeneration();
    WaitForProceduralGeneration();
    // The upload above is already recorded, so the test looks for growth over this count and not
    // for a fixed number.
    const size_t uploadsBefore = m_Device->uploads.size();
    Texture::ReloadAllOnDevice(true, true, false);
    EXPECT_GT(m_Device->uploads.size(), uploadsBefore) << "the texture itself is restored";
    ProceduralMaterial::ReloadAll(true, false);
    Kelto::Material* material = Kelto::Material::CreateObjectFromCode();
    Kelto::Material* copy = Kelto::Material::GetInstantiatedMaterial(material, texture, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, material);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}

TEST_F(TexturesTest, AFileWithAProceduralMaterialLoadsItsOtherObjects)
{
    // Sprite 1 refers to the procedural material at local ID 3 as its
    // texture; sprite 2 stands beside them.
    Sprite* sprite = NewTextureFromCode<Sprite>();
    sprite->SetRect(Rectf(0, 0, 8, 4));
    std::vector<uint8_t> referring = WriteInMemoryForm(*sprite);
    // The sum is 56, the byte where the texture reference's local ID starts. The name is empty and
    // takes only its 4-byte length. A change to the sprite's serialized layout moves this offset.
    const size_t kTexturePathAt = 4 + 16 + 8 + 16 + 4 + 4 + 4; // name, rect, offset, border, ppu, extrude, file ID
    const int32_t procedural = 3;
    std::memcpy(&referring[kTexturePathAt], &procedural, 4);
    // Changed only after the first form was taken, so the value 50 exists in sprite 2's bytes
    // alone and shows later that its own data was read.
    sprite->SetPixelsToUnits(50);
    const std::vector<uint8_t> plain = WriteInMemoryForm(*sprite);
    DestroyAllTestObjects();

    SerializedFileWriterContents contents;
    contents.objects.push_back({1, ClassID::Sprite, 0, false, referring});
    contents.objects.push_back({2, ClassID::Sprite, 0, false, plain});
    // No class is registered under this ID, so the 40 zero bytes merely fill the object's place in
    // the file.
    contents.objects.push_back({3, kProceduralMaterialClassID, 0, false, std::vector<uint8_t>(40, 0)});
    const std::vector<uint8_t> bytes = WriteSerializedFileBytes(contents);
    FileTestFolder folder;
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the manager
        // opens the file.
        std::ofstream file(folder.Path() + "/sharedassets0.assets", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    SetBasePath(folder.Path());
    CreatePathNamePersistentManager();
    PersistentManager& manager = *GetPersistentManager();
    Sprite* first = PPtr<Sprite>(manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1)).Dereference();
    Sprite* second = PPtr<Sprite>(manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2)).Dereference();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPixelsToUnits(), 50.0f);
    EXPECT_EQ(first->GetRect().width, 8.0f);
    // The reference keeps its ID although nothing can be loaded for it: it is not null, yet
    // dereferencing it gives null. Code that uses the texture must test the dereferenced pointer.
    EXPECT_FALSE(first->GetRenderData().texture.IsNull());
    EXPECT_EQ(first->GetRenderData().texture.Dereference(), nullptr);
    EXPECT_EQ(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 3)).Dereference(), nullptr);
    EXPECT_EQ(first->GetOuterUV().z, 1.0f) << "a sprite without texture spans the whole texture";
    // The loaded objects go first, while the manager that loaded them still exists, and the base
    // path is cleared last.
    DestroyAllTestObjects();
    DeletePersistentManager();
    ClearBasePath();
}
