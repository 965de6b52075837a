// Text generation settings, the records and the generator. The generator's
// cache test is the point of the class: a UI text rebuilding without a change
// costs one string and one settings comparison, never a layout.
#include "ScriptingApi/Text/TextGenerator.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"
#include "ScriptingApi/Text/Font.h"

#include "Runtime/Core/Math/Rectf.h"

#include <algorithm>
#include <bit>

namespace KeltoEngine
{
using Aotrun::operator""_s;

namespace
{
using TextListFiller = void (*)(System::Object*, System::Object*);
using TextArrayGetter = System::Array* (*)(System::Object*);

// Used by the parameterless constructor. 50 leads to room for 204 vertices and 51 characters; the
// line capacity below stays at 20 whatever text capacity is asked for.
constexpr int32_t kDefaultTextCapacity = 50;
constexpr int32_t kDefaultLineCapacity = 20;

// Gives the three array getters one route from the engine's untyped array to a typed one. Record
// must be the element type that the engine call really returns, since the compiler cannot check it
// against the call's name.
template<class Record>
Ref<Aotrun::Array<Record>> TextRecordArrayResult(System::Array* array)
{
    return EngineArrayResult<Record>(array);
}
} // namespace

// Fills the statics that get_simpleVertex reads, so it has to run before the first call there.
void UIVertex::cctor()
{
    Statics().s_DefaultColor = Color32(255, 255, 255, 255);
    Statics().s_DefaultTangent = Vector4(1, 0, 0, -1);
}

// Builds a fresh vertex by value, so callers can change theirs without touching the shared
// defaults. The empty braces value-initialise whatever is not assigned below.
UIVertex UIVertex::get_simpleVertex()
{
    const StaticFields& statics = Statics();
    UIVertex vertex{};
    vertex.position = Vector3(0, 0, 0);
    vertex.normal = Vector3(0, 0, -1);
    vertex.color = statics.s_DefaultColor;
    vertex.uv0 = Vector2(0, 0);
    vertex.uv1 = Vector2(0, 0);
    vertex.tangent = statics.s_DefaultTangent;
    return vertex;
}

// Compares after narrowing both colours to Color32, so two float colours that differ by less than
// the byte channels can show count as equal and cause no new layout.
bool TextGenerationSettings::ColorsMatch(Color left, Color right)
{
    const Color32 a(left), b(right);
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool TextGenerationSettings::VectorsMatch(Vector2 left, Vector2 right)
{
    return Mathf::NearlyEqual(left.x, right.x) && Mathf::NearlyEqual(left.y, right.y);
}

// Integers, flags and enums must match exactly, while floats and vectors go through
// Mathf::NearlyEqual, so rounding noise in a scale or extent does not force a rebuild.
bool TextGenerationSettings::Equals(TextGenerationSettings other)
{
    return ColorsMatch(color, other.color) && fontSize == other.fontSize &&
           Mathf::NearlyEqual(scaleFactor, other.scaleFactor) && bestFitMinSize == other.bestFitMinSize &&
           bestFitMaxSize == other.bestFitMaxSize && Mathf::NearlyEqual(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && textAnchor == other.textAnchor &&
           bestFit == other.bestFit && updateBounds == other.updateBounds &&
           horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
           VectorsMatch(extents, other.extents) && VectorsMatch(pivot, other.pivot) && font == other.font;
}

void TextGenerator::ctor() { ctor(kDefaultTextCapacity); }

void TextGenerator::ctor(int32_t initialCapacity)
{
    m_Verts = Aotrun::New<VertexList>();
    // Four vertices per character, with one character's worth to spare: a capacity of 50 gives (50
    // + 1) * 4 = 204. get_visibleCharacterCount takes the same four extra vertices off again.
    m_Verts->set_Capacity((initialCapacity + 1) * 4);
    m_Characters = Aotrun::New<CharacterList>();
    m_Characters->set_Capacity(initialCapacity + 1);
    m_Lines = Aotrun::New<LineList>();
    m_Lines->set_Capacity(kDefaultLineCapacity);
    Init();
}

void TextGenerator::Init() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.TextGenerator::Init()")(this); }

// Also called by Finalize, so one object can arrive here twice, first from its owner and later
// from the collector. The managed lists and cache flags are left as they are.
void TextGenerator::Dispose()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.TextGenerator::Dispose_cpp()")(this);
}

void TextGenerator::Finalize()
{
    // The base finaliser runs even when Dispose throws.
    try
    {
        Dispose();
    }
    catch (...)
    {
        // C++ has no finally block, so the base call is written once for the throwing path and
        // once for the normal one. The bare throw passes the original exception on.
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

// Works on its own copy, so the caller's settings keep their values. For example, size 14, bold
// and best fit on a non-dynamic font log two warnings and come back as size 0, Normal and no best
// fit.
TextGenerationSettings TextGenerator::ValidateSettings(TextGenerationSettings settings)
{
    // The font is tested before get_dynamic is called on it. A null font therefore takes the same
    // path as a non-dynamic one and loses its overrides.
    if (settings.font && settings.font->get_dynamic())
        return settings;
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        Debug::LogWarning("Font size and style overrides are only supported for dynamic fonts."_s);
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    if (settings.bestFit)
    {
        Debug::LogWarning("BestFit is only supported for dynamic fonts."_s);
        settings.bestFit = false;
    }
    return settings;
}

// Drops only the flag that Populate tests. Until the next Populate, the list getters go on serving
// what they already hold.
void TextGenerator::Invalidate() { m_HasGenerated = false; }

// A match returns the stored outcome, even when that was false, so a failed generation is not
// retried until the input changes or Invalidate is called. A match also leaves m_LastSettings
// alone: tiny changes are measured against the settings last generated from, and add up until they
// exceed the tolerance.
bool TextGenerator::Populate(Ref<System::String> str, TextGenerationSettings settings)
{
    // The flag comes first because the remembered string and settings mean nothing before the
    // first generation.
    if (m_HasGenerated && str == m_LastString && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}

bool TextGenerator::PopulateAlways(Ref<System::String> str, TextGenerationSettings settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    // Clearing these flags copies nothing; each list is refilled when its getter is next called.
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    // Keeps the settings as given, not as validated. With a non-dynamic font and size 14, storing
    // the validated 0 would make the next identical Populate compare 14 with 0, lay out again and
    // repeat the warning.
    m_LastSettings = settings;
    const TextGenerationSettings valid = ValidateSettings(settings);
    // Vertical overflow goes before horizontal here and down the whole chain. Both are int32_t, so
    // a swap would compile without complaint.
    m_LastValid = Populate_Internal(str, valid.font, valid.color, valid.fontSize, valid.scaleFactor,
                                    valid.lineSpacing, valid.fontStyle, valid.richText, valid.bestFit,
                                    valid.bestFitMinSize, valid.bestFitMaxSize, valid.verticalOverflow,
                                    valid.horizontalOverflow, valid.updateBounds, valid.textAnchor, valid.extents,
                                    valid.pivot, valid.generateOutOfBounds);
    return m_LastValid;
}

bool TextGenerator::Populate_Internal(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize,
                                      float scaleFactor, float lineSpacing, FontStyle style, bool richText,
                                      bool bestFit, int32_t bestFitMinSize, int32_t bestFitMaxSize,
                                      int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds,
                                      TextAnchor anchor, Vector2 extents, Vector2 pivot, bool generateOutOfBounds)
{
    // The engine call takes plain floats, so the two vectors are split into x and y here.
    return Populate_Internal_cpp(str, font, color, fontSize, scaleFactor, lineSpacing, style, richText, bestFit,
                                 bestFitMinSize, bestFitMaxSize, verticalOverflow, horizontalOverflow, updateBounds,
                                 anchor, extents.x, extents.y, pivot.x, pivot.y, generateOutOfBounds);
}

bool TextGenerator::Populate_Internal_cpp(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize,
                                          float scaleFactor, float lineSpacing, FontStyle style, bool richText,
                                          bool bestFit, int32_t bestFitMinSize, int32_t bestFitMaxSize,
                                          int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds,
                                          TextAnchor anchor, float extentsX, float extentsY, float pivotX,
                                          float pivotY, bool generateOutOfBounds)
{
    using Call = bool (*)(System::Object*, System::String*, System::Object*, const ColorRGBA*, int32_t, float, float,
                          int32_t, bool, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t, float, float, float,
                          float, bool);
    // The compiler checks the arguments against Call, but not Call against this signature text, so
    // the two must be changed together, in the same order. Enums travel as int32_t, and the colour
    // by address, which is valid because the parameter lives until the call returns.
    return KELTO_ICALL(Call, "KeltoEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(KeltoEngine.TextGenerator,"
                             "System.String,KeltoEngine.Font,KeltoEngine.Color&,System.Int32,System.Single,"
                             "System.Single,KeltoEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,"
                             "System.Int32,System.Int32,System.Int32,System.Boolean,KeltoEngine.TextAnchor,"
                             "System.Single,System.Single,System.Single,System.Single,System.Boolean)")(
        this, str.Get(), font.Get(), AsEngine<ColorRGBA>(&color), fontSize, scaleFactor, lineSpacing,
        static_cast<int32_t>(style), richText, bestFit, bestFitMinSize, bestFitMaxSize, verticalOverflow,
        horizontalOverflow, updateBounds, static_cast<int32_t>(anchor), extentsX, extentsY, pivotX, pivotY,
        generateOutOfBounds);
}

// Measures by really generating, so it replaces the generator's current text, settings and cached
// lists. A later Populate with the ordinary settings lays out again unless they already equal the
// ones forced here.
float TextGenerator::MeasureWidth(Ref<System::String> str, TextGenerationSettings settings)
{
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().get_width();
}

// Leaves horizontalOverflow to the caller, so the height depends on that mode. If it is already 1,
// a call straight after MeasureWidth with the same input hits the cache; otherwise a second layout
// runs.
float TextGenerator::MeasureHeight(Ref<System::String> str, TextGenerationSettings settings)
{
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().get_height();
}

// Returns the generator's own list, not a copy. A caller that keeps it will see its contents
// change when the getter refills it after a later generation.
Ref<TextGenerator::VertexList> TextGenerator::get_vertices()
{
    if (!m_CachedVerts)
    {
        GetVertices(m_Verts);
        // Set only after the fill returns, so a fill that throws is tried again on the next call.
        m_CachedVerts = true;
    }
    return m_Verts;
}

Ref<TextGenerator::CharacterList> TextGenerator::get_characters()
{
    // Each list has its own flag, so reading only the vertices does not pay for copying characters
    // or lines.
    if (!m_CachedCharacters)
    {
        GetCharacters(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}

Ref<TextGenerator::LineList> TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLines(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}

// Fills whichever list it is given and ignores the cache flags, so calling it directly goes to the
// engine each time.
void TextGenerator::GetVertices(Ref<VertexList> vertices)
{
    KELTO_ICALL(TextListFiller, "KeltoEngine.TextGenerator::GetVerticesInternal(System.Object)")(this, vertices.Get());
}

void TextGenerator::GetCharacters(Ref<CharacterList> characters)
{
    KELTO_ICALL(TextListFiller, "KeltoEngine.TextGenerator::GetCharactersInternal(System.Object)")(this,
                                                                                                  characters.Get());
}

void TextGenerator::GetLines(Ref<LineList> lines)
{
    KELTO_ICALL(TextListFiller, "KeltoEngine.TextGenerator::GetLinesInternal(System.Object)")(this, lines.Get());
}

// Bypasses the member lists and their flags: each call asks the engine for an array.
Ref<Aotrun::Array<UIVertex>> TextGenerator::GetVerticesArray()
{
    return TextRecordArrayResult<UIVertex>(
        KELTO_ICALL(TextArrayGetter, "KeltoEngine.TextGenerator::GetVerticesArray()")(this));
}

Ref<Aotrun::Array<UICharInfo>> TextGenerator::GetCharactersArray()
{
    return TextRecordArrayResult<UICharInfo>(
        KELTO_ICALL(TextArrayGetter, "KeltoEngine.TextGenerator::GetCharactersArray()")(this));
}

Ref<Aotrun::Array<UILineInfo>> TextGenerator::GetLinesArray()
{
    return TextRecordArrayResult<UILineInfo>(
        KELTO_ICALL(TextArrayGetter, "KeltoEngine.TextGenerator::GetLinesArray()")(this));
}

// Asks the engine rather than m_Verts, whose size may still belong to an earlier generation if
// get_vertices has not been called since.
int32_t TextGenerator::get_vertexCount()
{
    return KELTO_ICALL(IntGetter, "KeltoEngine.TextGenerator::get_vertexCount()")(this);
}

int32_t TextGenerator::get_characterCount()
{
    return KELTO_ICALL(IntGetter, "KeltoEngine.TextGenerator::get_characterCount()")(this);
}

int32_t TextGenerator::get_lineCount()
{
    return KELTO_ICALL(IntGetter, "KeltoEngine.TextGenerator::get_lineCount()")(this);
}

int32_t TextGenerator::get_visibleCharacterCount()
{
    // Also keeps a null string from being dereferenced in the return below.
    if (System::String::IsNullOrEmpty(m_LastString.Get()))
        return 0;
    // Removes the four extra vertices, then counts four per glyph: 24 vertices give (24 - 4) / 4 =
    // 5. With no vertices the result is -1, which the max below raises to 0, and the min keeps the
    // count within the string's length.
    const int32_t glyphs = Aotrun::Div(get_vertexCount() - 4, 4);
    return std::min(m_LastString->get_Length(), std::max(0, glyphs));
}

Rect TextGenerator::get_rectExtents()
{
    Rectf extents;
    KELTO_ICALL(void (*)(System::Object*, Rectf*), "KeltoEngine.TextGenerator::INTERNAL_get_rectExtents("
                                                   "KeltoEngine.Rect&)")(this, &extents);
    // bit_cast compiles only if both types have the same size and are trivially copyable, but it
    // does not check field order, so Rectf and Rect must keep the same layout.
    return std::bit_cast<Rect>(extents);
}

int32_t TextGenerator::get_fontSizeUsedForBestFit()
{
    return KELTO_ICALL(IntGetter, "KeltoEngine.TextGenerator::get_fontSizeUsedForBestFit()")(this);
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::FontStyle, "KeltoEngine", "KeltoEngine", "FontStyle") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::TextAnchor, "KeltoEngine", "KeltoEngine", "TextAnchor") {}
KELTO_REGISTER_CLASS(KeltoEngine::UIVertex, "KeltoEngine", "KeltoEngine", "UIVertex") {}
KELTO_REGISTER_CLASS(KeltoEngine::UICharInfo, "KeltoEngine", "KeltoEngine", "UICharInfo") {}
KELTO_REGISTER_CLASS(KeltoEngine::UILineInfo, "KeltoEngine", "KeltoEngine", "UILineInfo") {}
KELTO_REGISTER_CLASS(KeltoEngine::CharacterInfo, "KeltoEngine", "KeltoEngine", "CharacterInfo") {}
KELTO_REGISTER_CLASS(KeltoEngine::TextGenerationSettings, "KeltoEngine", "KeltoEngine", "TextGenerationSettings") {}
KELTO_REGISTER_CLASS(KeltoEngine::TextGenerator, "KeltoEngine", "KeltoEngine", "TextGenerator")
{
    // Lets code that holds the generator only as a System::IDisposable release it.
    c.Implements<System::IDisposable>();
}
