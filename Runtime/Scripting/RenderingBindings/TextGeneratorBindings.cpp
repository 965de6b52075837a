// Internal calls of KeltoEngine.TextGenerator over the native generator its
// "m_Ptr" field holds. Every call on a generator without one raises
// NullReferenceException "GetRef", except Init and Dispose_cpp. The list
// fillers write the managed list in place (backing array, size, version).
#include "Runtime/Scripting/RenderingBindings/RenderingBindings_Local.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/NativeTextGenerator.h"

#include "Runtime/Core/Math/ColorRGBA.h"

#include <algorithm>
#include <cstring>

namespace
{
// Looks the generator up anew on each call and keeps nothing between calls, so one disposed of in
// the meantime raises instead of being reached through an old reference.
NativeTextGenerator& TextGeneratorOf(ScriptingObjectPtr self) { return NativeRecordOf<NativeTextGenerator>(self); }

// Clamp, scale, round half up: the byte the layout writes into each vertex.
uint8_t TextColorByte(float channel)
{
    // Clamping first keeps the product between 0 and 255, so the cast stays within a byte. Adding
    // 0.5 before the truncating cast does the rounding: 0.5 gives 127.5 + 0.5 = 128, 1.0 gives
    // 255.5 and so 255, while -0.2 and 1.7 end as 0 and 255.
    const float clamped = std::clamp(channel, 0.0f, 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// Copies every record of the native array (valid or not) into the list: a
// backing array too short for them is replaced by one of exactly that length.
template<class Record>
void FillTextRecordList(ScriptingObjectPtr self, ScriptingObjectPtr list, const char* recordClass,
                        const DynamicArray<Record>& (NativeTextGenerator::*records)() const)
{
    // The list is tested before the generator, so a null list raises the argument exception even
    // when self has no native generator.
    if (!list)
        RaiseArgumentException("The results list cannot be null");
    // The member pointer selects the array, which lets vertices, characters and lines share this
    // one body.
    const DynamicArray<Record>& source = (TextGeneratorOf(self).*records)();
    // The storage holds pointers into the managed list, so the writes through items, size and
    // version below change the list itself.
    const ScriptingListStorage storage = GetScriptingListStorage(list);
    if (!storage.items)
        RaiseArgumentException("The results list cannot be null");

    const int32_t count = static_cast<int32_t>(source.size());
    ScriptingArrayPtr& items = *storage.items;
    // Five records going into a backing array of 8 reuse it: the last 3 elements keep their old
    // contents and only the size says they are unused. An array of 4 is replaced by one of 5, and
    // assigning through the reference stores it in the list.
    if (!items || GetScriptingArrayLength(items) < count)
        items = NewEngineValueArray(recordClass, sizeof(Record), count);
    // The copy is raw bytes, so Record must have the same layout as the managed struct named by
    // recordClass. The guard covers an allocation that gave no array, and an empty source, for
    // which there may be no element 0 to address.
    if (items && count > 0)
        std::memcpy(GetScriptingArrayElementAddress(items, 0, sizeof(Record)), source.data(), sizeof(Record) * count);
    *storage.size = items ? count : 0;
    // Enumerators of a managed list compare this version, so a loop already running over the list
    // fails instead of reading replaced records. The bump also happens when the result is empty.
    ++*storage.version;
}

// A new array of the records of the last generation (none when it failed).
template<class Record>
ScriptingArrayPtr TextRecordArray(const char* recordClass, int32_t validCount, const DynamicArray<Record>& source)
{
    // The smaller count wins, so the copy stays inside the source: a validCount of 3 with 5 stored
    // records copies 3. The list fillers differ here, as they copy all stored records.
    const int32_t count = std::min(validCount, static_cast<int32_t>(source.size()));
    // A count of 0 still requests an array, so a failed generation is reported as zero length
    // rather than by skipping the allocation.
    ScriptingArrayPtr array = NewEngineValueArray(recordClass, sizeof(Record), count);
    if (array && count > 0)
        std::memcpy(GetScriptingArrayElementAddress(array, 0, sizeof(Record)), source.data(), sizeof(Record) * count);
    return array;
}

// Does not go through TextGeneratorOf, since the record that it looks up is only created here.
// Init therefore has to come before the calls that read or populate the generator.
void TextGenerator_Init(ScriptingObjectPtr self) { CreateNativeRecord<NativeTextGenerator>(self); }
void TextGenerator_Dispose_cpp(ScriptingObjectPtr self) { ReleaseNativeRecord<NativeTextGenerator>(self); }

// Gathers the flat argument list into one settings object, runs the layout and reports whether the
// generator is valid afterwards. Many neighbouring parameters share a type, so swapping two of
// them still compiles; keep the order in step with the managed declaration.
bool TextGenerator_Populate_Internal_cpp(ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font,
                                         const ColorRGBA* color, int32_t fontSize, float scaleFactor,
                                         float lineSpacing, int32_t fontStyle, bool richText, bool bestFit,
                                         int32_t bestFitMinSize, int32_t bestFitMaxSize, int32_t verticalOverflow,
                                         int32_t horizontalOverflow, bool updateBounds, int32_t anchor,
                                         float extentsX, float extentsY, float pivotX, float pivotY,
                                         bool generateOutOfBounds)
{
    // Resolved first, so a missing generator raises before the text and font are converted.
    NativeTextGenerator& generator = TextGeneratorOf(self);
    TextGenerationSettings settings;
    settings.text = ScriptingStringToCppString(text);
    // A font that is null, destroyed or of another class arrives as null and raises nothing here;
    // the generator has to cope with it.
    settings.font = ScriptingWrapperTo<Font>(font);
    settings.color = Color32(TextColorByte(color->r), TextColorByte(color->g), TextColorByte(color->b),
                             TextColorByte(color->a));
    settings.fontSize = fontSize;
    settings.scaleFactor = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = fontStyle;
    settings.richText = richText;
    // The size limits are passed on even when bestFit is false, and their order is not checked
    // here.
    settings.resizeTextForBestFit = bestFit;
    settings.resizeTextMinSize = bestFitMinSize;
    settings.resizeTextMaxSize = bestFitMaxSize;
    // Overflow modes, anchor and font style travel as plain integers without a range check at this
    // level. Vertical comes before horizontal in the parameters.
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds;
    settings.anchor = anchor;
    settings.extents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.generateOutOfBounds = generateOutOfBounds;
    // The result for scripts is not taken from this call but from the validity flag read after it.
    generator.Populate(settings);
    // Script code may have disposed of the generator meanwhile (font callbacks).
    return TextGeneratorOf(self).IsValid();
}

// The rectangle is returned through a pointer supplied by the caller, and is written only once the
// generator has been found.
void TextGenerator_Get_RectExtents(ScriptingObjectPtr self, Rectf* extents)
{
    *extents = TextGeneratorOf(self).GetRectExtents();
}

int32_t TextGenerator_Get_VertexCount(ScriptingObjectPtr self) { return TextGeneratorOf(self).GetVertexCount(); }
int32_t TextGenerator_Get_CharacterCount(ScriptingObjectPtr self)
{
    return TextGeneratorOf(self).GetCharacterCount();
}
int32_t TextGenerator_Get_LineCount(ScriptingObjectPtr self) { return TextGeneratorOf(self).GetLineCount(); }
int32_t TextGenerator_Get_FontSizeUsedForBestFit(ScriptingObjectPtr self)
{
    return TextGeneratorOf(self).GetFontSizeUsedForBestFit();
}

void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    FillTextRecordList<TextVertex>(self, list, "UIVertex", &NativeTextGenerator::GetVertices);
}

void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    FillTextRecordList<UICharInfo>(self, list, "UICharInfo", &NativeTextGenerator::GetCharacters);
}

void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    FillTextRecordList<UILineInfo>(self, list, "UILineInfo", &NativeTextGenerator::GetLines);
}

ScriptingArrayPtr TextGenerator_GetVerticesArray(ScriptingObjectPtr self)
{
    // One lookup serves both the count and the records, so the two describe the same generation.
    const NativeTextGenerator& generator = TextGeneratorOf(self);
    return TextRecordArray("UIVertex", generator.GetVertexCount(), generator.GetVertices());
}

ScriptingArrayPtr TextGenerator_GetCharactersArray(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = TextGeneratorOf(self);
    return TextRecordArray("UICharInfo", generator.GetCharacterCount(), generator.GetCharacters());
}

ScriptingArrayPtr TextGenerator_GetLinesArray(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = TextGeneratorOf(self);
    return TextRecordArray("UILineInfo", generator.GetLineCount(), generator.GetLines());
}
} // namespace

// Binds each managed method name to its function. In this table the INTERNAL_ names belong to the
// two calls that pass a struct by pointer, the colour going in and the rectangle coming out.
void RegisterTextGeneratorBindings()
{
    RegisterRenderingCall("KeltoEngine.TextGenerator::Init", &TextGenerator_Init);
    RegisterRenderingCall("KeltoEngine.TextGenerator::Dispose_cpp", &TextGenerator_Dispose_cpp);
    RegisterRenderingCall("KeltoEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
                          &TextGenerator_Populate_Internal_cpp);
    RegisterRenderingCall("KeltoEngine.TextGenerator::INTERNAL_get_rectExtents", &TextGenerator_Get_RectExtents);
    RegisterRenderingCall("KeltoEngine.TextGenerator::get_vertexCount", &TextGenerator_Get_VertexCount);
    RegisterRenderingCall("KeltoEngine.TextGenerator::GetVerticesInternal", &TextGenerator_GetVerticesInternal);
    RegisterRenderingCall("KeltoEngine.TextGenerator::GetVerticesArray", &TextGenerator_GetVerticesArray);
    RegisterRenderingCall("KeltoEngine.TextGenerator::get_characterCount", &TextGenerator_Get_CharacterCount);
    RegisterRenderingCall("KeltoEngine.TextGenerator::GetCharactersInternal", &TextGenerator_GetCharactersInternal);
    RegisterRenderingCall("KeltoEngine.TextGenerator::GetCharactersArray", &TextGenerator_GetCharactersArray);
    RegisterRenderingCall("KeltoEngine.TextGenerator::get_lineCount", &TextGenerator_Get_LineCount);
    RegisterRenderingCall("KeltoEngine.TextGenerator::GetLinesInternal", &TextGenerator_GetLinesInternal);
    RegisterRenderingCall("KeltoEngine.TextGenerator::GetLinesArray", &TextGenerator_GetLinesArray);
    RegisterRenderingCall("KeltoEngine.TextGenerator::get_fontSizeUsedForBestFit",
                          &TextGenerator_Get_FontSizeUsedForBestFit);
}
