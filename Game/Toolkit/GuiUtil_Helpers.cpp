// GuiUtil's helpers for text, arrays, touch drags and real-time waits.
#include "Game/Toolkit/RealtimeWait.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/Input/Input.h"

#include <string>

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::Vector2;
using System::String;

// Collects the open word apart from the finished text, so that a line break can still be put in
// front of it. With lineLength 4, "ab cde" reaches column 4 at the c, the break goes in before it,
// and the result is "ab ", a line break and "cde".
Ref<String> GuiUtil::WrapText(Ref<String> text, int32_t lineLength, bool breakWords)
{
    // Shorter text comes back as the same object; text of exactly lineLength still goes through
    // the loop.
    if (text->get_Length() < lineLength)
        return text;
    std::u16string result;
    std::u16string word;
    int32_t column = 0;
    bool broken = false;
    for (char16_t ch : text->View())
    {
        word += ch;
        ++column;
        if (ch == u' ')
        {
            result += word;
            word.clear();
            broken = false;
        }
        else if (ch == u'\n')
        {
            result += word;
            word.clear();
            column = 0;
        }
        if (column >= lineLength)
        {
            if (!broken)
            {
                // The open word moves to the next line.
                result += u'\n';
                // The letters already collected now stand at the start of the new line, so they
                // count towards its length.
                column = static_cast<int32_t>(word.size());
                broken = true;
            }
            else if (breakWords)
            {
                // A word that was already moved and fills a whole line is cut here. Without
                // breakWords it runs past the limit, and the next break comes after its closing
                // space.
                result += word;
                result += u'\n';
                word.clear();
                column = 0;
                broken = true;
            }
        }
    }
    // The last word usually has no space or line break after it to flush it inside the loop.
    result += word;
    return String::FromUtf16(result.data(), static_cast<int32_t>(result.size()));
}

// Puts a separator or a line break before every word, the first one included, and drops the first
// character of the result at the end. Only spaces split the text, so line breaks already in it do
// not restart the count.
Ref<String> GuiUtil::WrapWords(Ref<String> text)
{
    constexpr int32_t kLineLength = 80;
    Ref<Array<String>> words = text->Split(u' ');
    Ref<String> separator = String::New(kWordSeparator);
    Ref<String> lineBreak = String::New(kLineBreak);
    Ref<String> result = ""_s;
    int32_t length = 0;
    for (Ref<String> word : *words)
    {
        // The 1 is the separator. At length 70 a word of 9 makes 80 and still fits; a word of 10
        // makes 81 and starts a new line.
        if (word->get_Length() + length + 1 > kLineLength)
        {
            result = result + lineBreak + word;
            length = word->get_Length();
        }
        else
        {
            result = result + separator + word;
            length += word->get_Length() + 1;
        }
    }
    return result->Substring(1);
}

// Shuffles the caller's own array and returns that same array, so no copy of the old order
// remains. Each position is swapped once with a random one; an empty array skips the loop.
Ref<Array<int32_t>> GuiUtil::ShuffleInts(Ref<Array<int32_t>> values)
{
    const int32_t count = values->get_Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t j = KeltoEngine::Random::Range(0, count);
        if (j != i)
        {
            const int32_t kept = values[i];
            values[i] = values[j];
            values[j] = kept;
        }
    }
    return values;
}

// The area test uses the GUI event's mouse position while the movement comes from touch 0, so this
// needs a current GUI event. It returns zero outside the area or when that touch did not move in
// this frame.
Vector2 GuiUtil::GetTouchDragDelta(KeltoEngine::Rect area, float speed, float divisor)
{
    Vector2 delta(0, 0);
    if (area.Contains(KeltoEngine::Event::get_current()->get_mousePosition()))
    {
        using KeltoEngine::Input;
        if (Input::get_touchCount() > 0 && Input::GetTouch(0).get_phase() == KeltoEngine::TouchPhase::Moved)
            delta = Input::GetTouch(0).get_deltaPosition();
        if (delta != Vector2(0, 0))
        {
            // A movement of 10 with speed 3 and divisor 2 gives 15. The divisor must not be 0.
            delta = delta * speed / divisor;
            if (Debug::get_isDebugBuild())
                Debug::Log("Drag step "_s + delta.x + ", "_s + delta.y);
        }
    }
    return delta;
}

// Only builds the enumerator and stores the time in both fields; the caller has to run it for the
// wait to happen.
Ref<System::Collections::IEnumerator> GuiUtil::WaitRealtime(float seconds)
{
    Ref<DelayRealtimeEnumerator> wait = New<DelayRealtimeEnumerator>();
    wait->seconds = seconds;
    wait->duration = seconds;
    // The cast changes the pointer's type without a check or an address adjustment, so the
    // enumerator must be usable as an IEnumerator at the same address.
    return Ref<System::Collections::IEnumerator>(reinterpret_cast<System::Collections::IEnumerator*>(wait.Get()));
}

Ref<System::Collections::IEnumerator> GuiUtil::WaitRealtimeLogged(float seconds)
{
    Ref<WaitRealtimeEnumerator> wait = New<WaitRealtimeEnumerator>();
    wait->seconds = seconds;
    wait->duration = seconds;
    return Ref<System::Collections::IEnumerator>(reinterpret_cast<System::Collections::IEnumerator*>(wait.Get()));
}

void GuiUtil::LogTexts(Ref<Array<String>> values)
{
    if (!Debug::get_isDebugBuild())
        return;
    for (Ref<String> text : *values)
        Debug::Log("Strings: "_s + text);
}

void GuiUtil::LogStrings2D(Ref<Array<Array<String>>> values)
{
    if (!Debug::get_isDebugBuild())
        return;
    for (Ref<Array<String>> row : *values)
        LogTexts(row);
}

// Takes the shape of GuiPalette's fontTables: table, row, column. Each level repeats the debug
// check because each can also be called on its own.
void GuiUtil::LogStrings3D(Ref<Array<Array<Array<String>>>> values)
{
    if (!Debug::get_isDebugBuild())
        return;
    for (Ref<Array<Array<String>>> table : *values)
        LogStrings2D(table);
}

void GuiUtil::SetSharedValue(float, float to, float)
{
    // The steps between from and to are never observable.
    Statics().sharedValue = to;
}

Ref<String> GuiUtil::PassText(Ref<String> text, int32_t, int32_t) { return text; }
} // namespace Game
