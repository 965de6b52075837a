#pragma once
// What the textures need from areas above them (the material system's
// texture environments, the player settings, procedural materials) comes
// through this one table. Those areas fill their entries at
// start-up; an entry left null means the service is absent and the textures
// skip the work (the active colour space then reads -1, no player settings).
//
// Set on the main thread at start-up (or a test's set-up); read on the main
// thread afterwards.

class Texture;
namespace Shadewright
{
class TexEnv;
}

struct TextureServices
{
    // --- Texture environments (materials).
    // Stores the environment's back reference: the texture that lists it and
    // its index in that texture's list (null and 0 when it is detached).
    void (*setTexEnvBackReference)(Shadewright::TexEnv* texEnv, Texture* texture, int index) = nullptr;
    // Writes the mip bias into the environment and marks its sheet changed.
    void (*setTexEnvMipBias)(Shadewright::TexEnv* texEnv, float mipBias) = nullptr;
    // Multiplies the UV scale into the environment's texture-matrix scale and
    // marks its sheet changed.
    void (*setTexEnvUVScale)(Shadewright::TexEnv* texEnv, float x, float y) = nullptr;
    // Puts the texture (ID, dimension, settings) into one of the device's
    // built-in texture environments; null clears it.
    void (*setBuiltinTextureSlot)(Shadewright::TexEnv* texEnv, Texture* texture) = nullptr;

    // --- Player settings: 0 gamma, 1 linear, -1 no player settings.
    int (*getActiveColorSpace)() = nullptr;

    // --- Procedural materials release and restore their textures after the
    // global texture passes (sprites, in this area, are refreshed directly).
    void (*reloadProceduralMaterials)(bool release, bool restore) = nullptr;
};

const TextureServices& GetTextureServices();
void SetTextureServices(const TextureServices& services);

// The player settings' active colour space through the table (-1 without them).
int QueryActiveColorSpace();

// Installs a table for a scope and restores the previous one at its end.
class ScopedTextureServices
{
public:
    explicit ScopedTextureServices(const TextureServices& services);
    ~ScopedTextureServices();
    ScopedTextureServices(const ScopedTextureServices&) = delete;
    ScopedTextureServices& operator=(const ScopedTextureServices&) = delete;

private:
    TextureServices m_Previous;
};
