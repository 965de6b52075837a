#pragma once
// KeltoEngine.TextGenerator: lays a string out in a font through the engine
// and keeps the result. Populate with the text and settings of the last
// generation returns the last result without asking the engine again;
// vertices, characters and lines are copied out of the engine lazily, at
// most once per generation, into lists the generator owns and reuses.
// Settings for a font that is not dynamic lose their size, style and best
// fit (each with a warning) before the engine sees them.
//
// Thread: main thread only.

#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Text/TextRecords.h"

#include "Platform/Aotrun/List.h"

namespace KeltoEngine
{
using Aotrun::Ref;

class Font;

struct TextGenerationSettings
{
    KELTO_VALUE_STRUCT(TextGenerationSettings)
    KELTO_FIELD(public, Ref<Font>, font);
    KELTO_FIELD(public, Color, color);
    // 0: the font's own size.
    KELTO_FIELD(public, int32_t, fontSize);
    KELTO_FIELD(public, float, lineSpacing);
    KELTO_FIELD(public, bool, richText);
    // 0 or less counts as 1.
    KELTO_FIELD(public, float, scaleFactor);
    KELTO_FIELD(public, FontStyle, fontStyle);
    KELTO_FIELD(public, TextAnchor, textAnchor);
    KELTO_FIELD(public, bool, bestFit);
    KELTO_FIELD(public, int32_t, bestFitMinSize);
    KELTO_FIELD(public, int32_t, bestFitMaxSize);
    KELTO_FIELD(public, bool, updateBounds);
    // 0 limits lines to the extents' height, 1 does not.
    KELTO_FIELD(public, int32_t, verticalOverflow);
    // 0 wraps at the extents' width, 1 does not.
    KELTO_FIELD(public, int32_t, horizontalOverflow);
    KELTO_FIELD(public, Vector2, extents);
    KELTO_FIELD(public, Vector2, pivot);
    KELTO_FIELD(public, bool, generateOutOfBounds);

    // The cache's equality: colours at byte precision, floats and vectors
    // nearly equal, the font as engine objects compare; generateOutOfBounds
    // plays no part.
    KELTO_METHOD(public, bool, Equals, (TextGenerationSettings other));
    KELTO_METHOD(private_static, bool, ColorsMatch, (Color left, Color right));
    KELTO_METHOD(private_static, bool, VectorsMatch, (Vector2 left, Vector2 right));
};

class TextGenerator : public System::Object
{
    KELTO_MANAGED_CLASS(TextGenerator, System::Object)

    using VertexList = System::Collections::Generic::List<UIVertex>;
    using CharacterList = System::Collections::Generic::List<UICharInfo>;
    using LineList = System::Collections::Generic::List<UILineInfo>;

    // The native generator; null once disposed.
    KELTO_FIELD(internal, void*, m_Ptr);
    KELTO_FIELD(private, Ref<System::String>, m_LastString);
    KELTO_FIELD(private, TextGenerationSettings, m_LastSettings);
    KELTO_FIELD(private, bool, m_HasGenerated);
    KELTO_FIELD(private, bool, m_LastValid);
    KELTO_FIELD(private, Ref<VertexList>, m_Verts);
    KELTO_FIELD(private, Ref<CharacterList>, m_Characters);
    KELTO_FIELD(private, Ref<LineList>, m_Lines);
    KELTO_FIELD(private, bool, m_CachedVerts);
    KELTO_FIELD(private, bool, m_CachedCharacters);
    KELTO_FIELD(private, bool, m_CachedLines);

    // Lists sized for initialCapacity characters: (n + 1) * 4 vertices, n + 1
    // characters, 20 lines. The default constructor takes 50.
    KELTO_CTOR(public, (int32_t initialCapacity));
    void ctor();

    // Releases the native generator (once; later calls do nothing). Any later
    // engine query raises NullReferenceException "GetRef".
    KELTO_METHOD(public, void, Dispose, ());
    // Returns the last result when text and settings equal the last ones.
    KELTO_METHOD(public, bool, Populate, (Ref<System::String> str, TextGenerationSettings settings));
    KELTO_METHOD(public, bool, PopulateAlways, (Ref<System::String> str, TextGenerationSettings settings));
    // The next Populate lays out again.
    KELTO_METHOD(public, void, Invalidate, ());
    // Width without wrapping or height limit.
    KELTO_METHOD(public, float, MeasureWidth, (Ref<System::String> str, TextGenerationSettings settings));
    // Height without limit; lines still wrap as the settings say.
    KELTO_METHOD(public, float, MeasureHeight, (Ref<System::String> str, TextGenerationSettings settings));

    // The generator's own lists (the same objects every time), filled on the
    // first read after a generation.
    KELTO_METHOD(public, Ref<VertexList>, get_vertices, ());
    KELTO_METHOD(public, Ref<CharacterList>, get_characters, ());
    KELTO_METHOD(public, Ref<LineList>, get_lines, ());
    // Fill the caller's list; a null one raises ArgumentException.
    KELTO_METHOD(public, void, GetVertices, (Ref<VertexList> vertices));
    KELTO_METHOD(public, void, GetCharacters, (Ref<CharacterList> characters));
    KELTO_METHOD(public, void, GetLines, (Ref<LineList> lines));
    // New arrays of the last generation's records (empty after a failure).
    KELTO_METHOD(public, Ref<Aotrun::Array<UIVertex>>, GetVerticesArray, ());
    KELTO_METHOD(public, Ref<Aotrun::Array<UICharInfo>>, GetCharactersArray, ());
    KELTO_METHOD(public, Ref<Aotrun::Array<UILineInfo>>, GetLinesArray, ());

    // Counts of the last generation; 0 after a failed one.
    KELTO_METHOD(public, int32_t, get_vertexCount, ());
    KELTO_METHOD(public, int32_t, get_characterCount, ());
    KELTO_METHOD(public, int32_t, get_lineCount, ());
    // Characters that produced geometry, at most the text's length.
    KELTO_METHOD(public, int32_t, get_visibleCharacterCount, ());
    // (0, 0, width, height) of the last generation.
    KELTO_METHOD(public, Rect, get_rectExtents, ());
    // The size the last generation used (best fit's choice).
    KELTO_METHOD(public, int32_t, get_fontSizeUsedForBestFit, ());

protected:
    void Finalize() override;

private:
    TextGenerationSettings ValidateSettings(TextGenerationSettings settings);
    bool Populate_Internal(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize, float scaleFactor,
                           float lineSpacing, FontStyle style, bool richText, bool bestFit, int32_t bestFitMinSize,
                           int32_t bestFitMaxSize, int32_t verticalOverflow, int32_t horizontalOverflow,
                           bool updateBounds, TextAnchor anchor, Vector2 extents, Vector2 pivot,
                           bool generateOutOfBounds);
    bool Populate_Internal_cpp(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize,
                               float scaleFactor, float lineSpacing, FontStyle style, bool richText, bool bestFit,
                               int32_t bestFitMinSize, int32_t bestFitMaxSize, int32_t verticalOverflow,
                               int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX,
                               float extentsY, float pivotX, float pivotY, bool generateOutOfBounds);
    void Init();
};
} // namespace KeltoEngine
