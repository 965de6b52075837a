// The dispatcher and its table: which generator and applier serve each kind
// and mode.
#include "Game/Tweening/TweenDispatch.h"
#include "Game/Tweening/Tweener.h"

#include <cstring>

namespace Game
{
namespace
{
// Connects a tween's kind and mode to the pair of methods that run it. GenerateTargets looks up
// the row, calls its generator to work out the targets and then binds its applier as `applyStep`.
// The two templates here turn member functions into plain function pointers of one type, so that
// rows for different methods fit in one table. The table is searched from the top and the first
// matching row wins.
template<void (Tweener::*Generator)()>
void CallGenerator(Tweener& tween)
{
    (tween.*Generator)();
}

// Makes a new delegate for the given tween on each call, so the shared row holds no state of any
// one tween.
template<void (Tweener::*Applier)()>
Ref<ApplyStep> BindApplier(Tweener& tween)
{
    return ApplyStep::From<Applier>(&tween);
}

// Takes the names and the pointers from the same two arguments, so a row's text, such as
// "Tweener::ApplyMoveToTargets", cannot drift from the method it calls.
#define KELTO_TWEEN_ROW(kind, mode, path, Generator, Applier)                                                       \
    {kind, mode, path, "Tweener::" #Generator, "Tweener::" #Applier, &CallGenerator<&Tweener::Generator>,           \
     &BindApplier<&Tweener::Applier>}

constexpr TweenPathRule kAny = TweenPathRule::Any;

// `move`/`to` has two rows, told apart by the presence of a path. Where modes share an applier, as
// the three of `scale` do, the generator alone makes the difference. The null mode of `oneShot`
// accepts any mode, so a later row of that kind would never be reached.
TweenDispatchRow s_Rows[] = {
    KELTO_TWEEN_ROW("value", "float", kAny, GenerateFloatTargets, ApplyFloatTargets),
    KELTO_TWEEN_ROW("value", "vector2", kAny, GenerateVector2Targets, ApplyVector2Targets),
    KELTO_TWEEN_ROW("value", "vector3", kAny, GenerateVector3Targets, ApplyVector3Targets),
    KELTO_TWEEN_ROW("value", "colour", kAny, GenerateColourValueTargets, ApplyColourValueTargets),
    KELTO_TWEEN_ROW("value", "rect", kAny, GenerateRectTargets, ApplyRectTargets),
    KELTO_TWEEN_ROW("colour", "to", kAny, GenerateColourTargets, ApplyColourTargets),
    KELTO_TWEEN_ROW("audio", "to", kAny, GenerateAudioTargets, ApplyAudioTargets),
    KELTO_TWEEN_ROW("move", "to", TweenPathRule::Present, GeneratePathTargets, ApplyPathTargets),
    KELTO_TWEEN_ROW("move", "to", TweenPathRule::Absent, GenerateMoveToTargets, ApplyMoveToTargets),
    KELTO_TWEEN_ROW("move", "offset", kAny, GenerateMoveRelativeTargets, ApplyMoveRelativeTargets),
    KELTO_TWEEN_ROW("move", "multiply", kAny, GenerateMoveRelativeTargets, ApplyMoveRelativeTargets),
    KELTO_TWEEN_ROW("scale", "to", kAny, GenerateScaleTargets, ApplyScaleTargets),
    KELTO_TWEEN_ROW("scale", "multiply", kAny, GenerateScaleMultiplyTargets, ApplyScaleTargets),
    KELTO_TWEEN_ROW("scale", "offset", kAny, GenerateScaleOffsetTargets, ApplyScaleTargets),
    KELTO_TWEEN_ROW("rotate", "to", kAny, GenerateRotateToTargets, ApplyRotateToTargets),
    KELTO_TWEEN_ROW("rotate", "offset", kAny, GenerateRotateOffsetTargets, ApplyRotateRelativeTargets),
    KELTO_TWEEN_ROW("rotate", "multiply", kAny, GenerateRotateMultiplyTargets, ApplyRotateRelativeTargets),
    KELTO_TWEEN_ROW("shake", "position", kAny, GenerateShakePositionTargets, ApplyShakePositionTargets),
    KELTO_TWEEN_ROW("shake", "scale", kAny, GenerateShakeScaleTargets, ApplyShakeScaleTargets),
    KELTO_TWEEN_ROW("shake", "rotation", kAny, GenerateShakeRotationTargets, ApplyShakeRotationTargets),
    KELTO_TWEEN_ROW("punch", "position", kAny, GeneratePunchPositionTargets, ApplyPunchPositionTargets),
    KELTO_TWEEN_ROW("punch", "rotation", kAny, GeneratePunchRotationTargets, ApplyPunchRotationTargets),
    KELTO_TWEEN_ROW("punch", "scale", kAny, GeneratePunchScaleTargets, ApplyPunchScaleTargets),
    KELTO_TWEEN_ROW("look", "to", kAny, GenerateLookTargets, ApplyLookTargets),
    KELTO_TWEEN_ROW("oneShot", nullptr, kAny, GenerateOneShotTargets, ApplyOneShotTargets),
};

#undef KELTO_TWEEN_ROW

// Exact, ordinal comparison of a managed text with an ASCII word.
bool TextIs(System::String* text, const char* word)
{
    // The text must not be null; the callers test that. Comparing lengths first keeps the loop
    // inside both texts, and case counts: "Move" is not "move".
    const size_t length = std::strlen(word);
    if (size_t(text->Length()) != length)
        return false;
    const char16_t* units = text->Chars();
    for (size_t i = 0; i < length; ++i)
        if (units[i] != char16_t(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}
} // namespace

TweenDispatchRow* TweenDispatchRows() { return s_Rows; }
// Counted from the array itself, so a new row needs no other change here.
int TweenDispatchRowCount() { return int(sizeof(s_Rows) / sizeof(s_Rows[0])); }

// For example, `move` and `to` with a path give the GeneratePathTargets row, and without one the
// GenerateMoveToTargets row. An unknown kind or mode gives null.
TweenDispatchRow* FindTweenDispatchRow(System::String* kind, System::String* mode, bool hasPath)
{
    if (kind == nullptr)
        return nullptr;
    for (TweenDispatchRow& row : s_Rows)
    {
        if (!TextIs(kind, row.kind))
            continue;
        // Tested before the tween's own mode, which may therefore be null for such a row.
        if (row.mode == nullptr)
            return &row;
        if (mode == nullptr || !TextIs(mode, row.mode))
            continue;
        if ((row.path == TweenPathRule::Absent && hasPath) || (row.path == TweenPathRule::Present && !hasPath))
            continue;
        return &row;
    }
    return nullptr;
}

void Tweener::GenerateTargets()
{
    if (!kind)
        return;
    // Only the presence of the `path` key counts, not its value; a tween without arguments counts
    // as having no path.
    TweenDispatchRow* row = FindTweenDispatchRow(kind.Get(), mode.Get(), args && args->ContainsKey("path"_s.Get()));
    if (row == nullptr || row->generate == nullptr)
        return;
    row->generate(*this);
    // The path, look, audio and one-shot generators dispose of a tween that lacks an
    // argument: it gets no applier.
    if (disposed)
        return;
    applyStep = row->bindApplier(*this);
}
} // namespace Game
