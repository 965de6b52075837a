/*
 * Lays text out once per combination of settings and keeps the result as a hidden mesh that can be
 * placed and drawn again. GetCachedTextMesh scans one flat list for an entry with an equal key; on
 * a miss BuildEntry runs the layout generator and copies its vertices, indices, extents and cursor
 * positions into a new entry. The list owns the entries, and each entry owns its mesh through an
 * instance ID. A lookup hit and Draw stamp the entry with the current frame, which GarbageCollect
 * compares with its own, while Flush empties the list whatever the age.
 */
#include "Runtime/Text/CachedTextMesh.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayoutGenerator.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// BuildEntry creates the mesh with these channels and Draw requests its chunk with the same ones.
// They must stay equal, because Draw copies the vertices as one raw block.
constexpr uint32_t kTextMeshChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                       (1u << kShaderChannelTexCoord0);
constexpr size_t kStackIndexBytes = 2000;
constexpr int32_t kMaxUnusedFrames = 5;

// Owning pointers: an entry leaves this list only on its way to DestroyEntry.
std::vector<CachedTextMesh*> s_TextMeshEntries;
// Kept as an ID, not a pointer, so that a font destroyed in the meantime resolves to null and is
// looked up again. 0 means none is stored.
int32_t s_DefaultFontID = 0;
int32_t (*s_FrameCountSource)() = nullptr;

bool SameText(const UTF16String& a, const UTF16String& b)
{
    if (a.length != b.length)
        return false;
    // The length counts 16-bit units, hence the doubling. Two empty texts are equal without memcmp
    // seeing their data pointers.
    return a.length == 0 || std::memcmp(a.data, b.data, size_t(a.length) * 2) == 0;
}

// The mesh is a separate object known only by the entry's ID, so it has to be destroyed while the
// entry can still be read.
void DestroyEntry(CachedTextMesh* entry)
{
    if (Mesh* mesh = entry->GetMesh())
        DestroySingleObject(mesh);
    KELTO_DELETE(entry, kMemFont);
}

// Expects the key fields to be filled in already; it writes only the built ones. It also copes
// with an entry that has a mesh, which is cleared and refilled under the same ID.
void BuildEntry(CachedTextMesh& entry, Font& font)
{
    DynamicArray<TextVertex> vertices(kMemVertexData);
    // Room for one quad per character and one more: a text of length 2 gets 12 vertices. The
    // generator may use fewer, so the mesh is sized later from its own count.
    vertices.resize_initialized(size_t(entry.text.length) * 4 + 4, TextVertex());

    TextLayoutSettings settings;
    settings.text = entry.text;
    settings.font = &font;
    settings.color = entry.color;
    settings.fontSize = entry.fontSize;
    settings.wrapWidth = entry.wrapWidth;
    settings.richText = entry.richText;
    settings.fontStyle = entry.fontStyle;
    settings.lineSpacing = entry.lineSpacing;
    settings.alignment = entry.alignment;
    settings.tabSize = int32_t(entry.tabSize);
    settings.pixelCorrect = entry.pixelCorrect;
    settings.vertexBuffer = &vertices;
    TextLayoutGenerator generator(settings);
    generator.Prepare();
    // Six indices are the two triangles of one character's quad.
    const size_t scratchCount = size_t(generator.GetCharLimit()) * 6;
    uint16_t stackIndices[kStackIndexBytes / 2];
    std::vector<uint16_t> heapIndices;
    // Short texts avoid a heap allocation. A limit of 166 characters needs 996 indices or 1992
    // bytes and fits; 167 needs 2004 bytes and goes to the heap. Both buffers live until the
    // function ends, so the pointer handed over stays valid during Layout.
    if (scratchCount * 2 < kStackIndexBytes)
        generator.SetIndexScratch(stackIndices, scratchCount);
    else
    {
        heapIndices.resize(scratchCount);
        generator.SetIndexScratch(heapIndices.data(), scratchCount);
    }
    generator.Layout();
    entry.extents = generator.GetExtents();

    Mesh* mesh = entry.GetMesh();
    if (!mesh)
    {
        mesh = NewHiddenTextMesh();
        mesh->MarkDynamic();
        entry.meshID = mesh->GetInstanceID();
    }
    else
        mesh->Clear(true);
    const uint32_t count = uint32_t(generator.GetVertexCount());
    mesh->ResizeVertices(count, kTextMeshChannels, DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
    VertexData& data = mesh->GetVertexData();
    const StrideIterator<Vector3f> positions = data.MakeVector3Iterator(kShaderChannelVertex);
    const StrideIterator<Color32> colors = data.MakeColorIterator(kShaderChannelColor);
    const StrideIterator<Vector2f> uvs = data.MakeVector2Iterator(kShaderChannelTexCoord0);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i] = vertices[i].uv0;
    }
    const int32_t materials = generator.GetMaterialCount();
    // One submesh per material. A material without indices keeps its empty submesh, so that
    // submesh numbers still match material numbers.
    mesh->SetSubMeshCount(uint32_t(materials), false);
    for (int32_t m = 0; m < materials; ++m)
    {
        const DynamicArray<uint16_t>& indices = generator.GetIndices(m);
        if (!indices.empty())
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), uint32_t(m), 0,
                             kSetIndices16Bit | kSetIndicesNoBounds);
    }
    // The indices were set without computing bounds, so they come from the layout block. Extents
    // at 0, 0 with width 40 and height 10 give centre (20, 5, 0) and half size (20, 5, 0).
    const Rectf& e = entry.extents;
    const Vector3f lo(e.x, e.y, 0), hi(e.x + e.width, e.y + e.height, 0);
    mesh->SetBounds(AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f));
    mesh->SetChannelsDirty(kTextMeshChannels, true);

    // Copied because the generator and its arrays end with this function.
    entry.cursorPositions.assign(generator.GetCursorPositions().begin(), generator.GetCursorPositions().end());
}

// Anchors run row by row, so the remainder is the column: 5 gives 2, right. Values outside 0 to 8,
// the wildcard 9 among them, count as left.
int32_t AnchorColumn(int32_t anchor) { return anchor >= 0 && anchor <= 8 ? anchor % 3 : 0; }

// Halves go up for negative values too: 2.5 becomes 3 and -2.5 becomes -2, where std::round would
// give -3.
float SnapText(float v) { return std::floor(v + 0.5f); }
} // namespace

// The caller takes over the mesh. BuildEntry records its instance ID, so that ID must be assigned
// before the mesh is returned.
Mesh* NewHiddenTextMesh()
{
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(AwakeMode(4));
    mesh->SetHideFlags(13);
    return mesh;
}

Mesh* CachedTextMesh::GetMesh() const { return PPtr<Mesh>(meshID).Dereference(); }

// Only the block's height is subtracted; horizontally the result is the left edge, centre or right
// edge of the rect itself. With y 10, height 100 and a block 20 high, the upper row gives 10, the
// middle row (10 + 110 - 20) / 2 = 50 and the lower row 90.
Vector2f CachedTextMesh::GetAnchorOffset(const Rectf& r) const
{
    const float h = extents.height;
    Vector2f p(0, 0);
    switch (anchor)
    {
    case 0: p = Vector2f(r.x, r.y); break;
    case 1: p = Vector2f(r.x + r.width * 0.5f, r.y); break;
    case 2: p = Vector2f(r.x + r.width, r.y); break;
    case 3: p = Vector2f(r.x, (r.y + (r.y + r.height) - h) * 0.5f); break;
    case 4: p = Vector2f(r.x + r.width * 0.5f, (r.y + (r.y + r.height) - h) * 0.5f); break;
    case 5: p = Vector2f(r.x + r.width, (r.y + (r.y + r.height) - h) * 0.5f); break;
    case 6: p = Vector2f(r.x, r.y + r.height - h); break;
    case 7: p = Vector2f((r.x + (r.x + r.width)) * 0.5f, r.y + r.height - h); break;
    case 8: p = Vector2f(r.x + r.width, r.y + r.height - h); break;
    default: return Vector2f(0, 0);
    }
    // Snapping the finished offset moves the whole block together and leaves the distances between
    // glyphs alone.
    if (pixelCorrect)
        p = Vector2f(SnapText(p.x), SnapText(p.y));
    return p;
}

Vector2f CachedTextMesh::GetCursorPosition(const Rectf& rect, int32_t index) const
{
    index = std::clamp(index, 0, text.length);
    // Tests whether the quad at this index would pass the range of 16-bit vertex indices: 16382
    // gives 65532 and passes, 16383 gives 65536 and is replaced. The 64-bit product cannot
    // overflow for a long text.
    if (4 * int64_t(index) + 4 > 65535)
        index = TextLayoutGenerator::kMaxCharacters;
    // The layout may have stopped early (a limited buffer); the end is the last position.
    const Vector2f cursor = cursorPositions.empty()
                                ? Vector2f(0, 0)
                                : cursorPositions[std::min(size_t(index), cursorPositions.size() - 1)];
    const Vector2f offset = GetAnchorOffset(rect);
    return Vector2f(cursor.x + offset.x, cursor.y + offset.y);
}

void CachedTextMesh::Draw(const ChannelBindings& channels)
{
    // Stamped before the early returns, so an entry with nothing to draw also counts as used.
    lastUsedFrame = TextMeshCache::GetFrameCount();
    Mesh* mesh = GetMesh();
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!mesh || !device || mesh->GetVertexCount() == 0)
        return;
    DynamicVBO* vbo = device->GetDynamicVBO();
    const uint32_t vertexCount = mesh->GetVertexCount();
    const uint32_t indexCount = mesh->GetTotalIndexCount();
    if (!vbo || indexCount == 0)
        return;
    void* vertexOut = nullptr;
    uint16_t* indexOut = nullptr;
    if (!vbo->GetChunk(kTextMeshChannels, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vertexOut,
                       &indexOut))
        return;
    const VertexData& data = mesh->GetVertexData();
    // Copies the vertices in one go, which relies on the mesh's default layout matching the
    // chunk's channels.
    std::memcpy(vertexOut, data.GetDataPointer(), size_t(vertexCount) * data.GetVertexSize());
    uint32_t written = 0;
    for (uint32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
    {
        const uint16_t* source = mesh->GetSubMeshIndexPointer(s);
        const uint32_t n = mesh->GetSubMesh(s).indexCount;
        // Submeshes are packed one after another into a single draw. Their indices all refer to
        // the same vertex block and need no rebasing. One that would overrun the chunk is left out
        // and not counted.
        if (source && written + n <= indexCount)
        {
            std::memcpy(indexOut + written, source, size_t(n) * 2);
            written += n;
        }
    }
    vbo->ReleaseChunk(vertexCount, written);
    vbo->DrawChunk(channels);
}

CachedTextMesh* GetCachedTextMesh(const UTF16String& text, Font* font, int32_t anchor, int32_t alignment,
                                  bool richText, bool pixelCorrect, Color32 color, int32_t fontSize, float wrapWidth,
                                  float tabSize, float lineSpacing, int32_t fontStyle)
{
    if (!font)
        font = TextMeshCache::GetDefaultFont();
    const bool dynamic = font && font->IsDynamic();
    // A font that is not dynamic ignores size and style, so requests for sizes 12 and 20 both get
    // key 0 and share one entry.
    const int32_t keySize = dynamic ? fontSize : 0;
    const int32_t keyStyle = dynamic ? fontStyle : 0;
    // Resolved before the search, so that alignment 3 and the explicit column find the same entry.
    if (alignment == 3)
        alignment = AnchorColumn(anchor);
    const int32_t fontID = font ? font->GetInstanceID() : 0;
    const int32_t frame = TextMeshCache::GetFrameCount();
    for (CachedTextMesh* entry : s_TextMeshEntries)
    {
        // The cheap number comparisons come first and the text comparison follows. With anchor 9
        // the first entry that agrees in the rest wins, whatever its anchor.
        if (entry->fontID != fontID || (anchor != 9 && (entry->anchor != anchor || entry->alignment != alignment)) ||
            entry->wrapWidth != wrapWidth || entry->tabSize != tabSize || entry->lineSpacing != lineSpacing)
            continue;
        if (!SameText(entry->text, text) || entry->fontSize != keySize || entry->fontStyle != keyStyle ||
            entry->richText != richText || entry->pixelCorrect != pixelCorrect || entry->color != color)
            continue;
        entry->lastUsedFrame = frame;
        return entry;
    }
    // Reached only on a miss, so a cached text does not repeat the warning while it keeps being
    // found.
    if ((fontSize != 0 || fontStyle != 0) && !dynamic)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");

    CachedTextMesh* entry = KELTO_NEW(CachedTextMesh, kMemFont)();
    entry->wrapWidth = wrapWidth;
    // An entry needs a real anchor to be placed by, so the wildcard is stored as upper left.
    entry->anchor = anchor == 9 ? 0 : anchor;
    entry->alignment = alignment;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->fontID = fontID;
    entry->fontSize = keySize;
    entry->fontStyle = keyStyle;
    entry->color = color;
    entry->pixelCorrect = pixelCorrect;
    entry->text = text;
    // Without any font (no built-in one either) the entry stays empty: it measures as nothing.
    if (font)
        BuildEntry(*entry, *font);
    s_TextMeshEntries.push_back(entry);
    return entry;
}

namespace TextMeshCache
{
void GarbageCollect()
{
    const int32_t frame = GetFrameCount();
    // Going backwards, an erase shifts only entries that were already visited.
    for (size_t i = s_TextMeshEntries.size(); i-- > 0;)
    {
        CachedTextMesh* entry = s_TextMeshEntries[i];
        // An entry last used in frame 10 is still kept in frame 15 and goes in frame 16.
        if (frame - entry->lastUsedFrame > kMaxUnusedFrames)
        {
            s_TextMeshEntries.erase(s_TextMeshEntries.begin() + std::ptrdiff_t(i));
            DestroyEntry(entry);
        }
    }
}

void Flush()
{
    // Destroying a mesh may reach code that looks entries up: empty the list first.
    std::vector<CachedTextMesh*> entries;
    entries.swap(s_TextMeshEntries);
    for (size_t i = entries.size(); i-- > 0;)
        DestroyEntry(entries[i]);
}

size_t GetEntryCount() { return s_TextMeshEntries.size(); }

Font* GetDefaultFont()
{
    if (Font* font = PPtr<Font>(s_DefaultFontID).Dereference())
        return font;
    Object* resource = GetBuiltinResource(ClassID::Font, "Arial.ttf");
    // When the resource is missing the ID stays 0, and the next call tries again.
    s_DefaultFontID = resource ? resource->GetInstanceID() : 0;
    return PPtr<Font>(s_DefaultFontID).Dereference();
}

void SetDefaultFont(Font* font) { s_DefaultFontID = font ? font->GetInstanceID() : 0; }

void SetFrameCountSource(int32_t (*source)()) { s_FrameCountSource = source; }

int32_t GetFrameCount()
{
    if (s_FrameCountSource)
        return s_FrameCountSource();
    const TimeManager* time = GetTimeManager();
    // Without a time manager the count stands still at 0, so entries stamped with 0 do not age.
    return time ? time->GetFrameCount() : 0;
}
} // namespace TextMeshCache
