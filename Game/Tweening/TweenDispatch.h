#pragma once
// The dispatch table of the tween kinds: for each kind word and mode word
// (and, for moves, whether the table holds `path`) the generator that
// computes a tween's start and end values when it begins and the applier
// that sets the eased value every step. A row without functions (tests
// clear them) lets its tween run its time setting nothing.
//
// The rows are in Tweener_Dispatch.cpp, each a
// KELTO_TWEEN_ROW(kind, mode, path, Generator, Applier), which binds the
// Tweener members of those names.

#include "Game/Tweening/TweenTypes.h"

namespace System
{
class String;
}

namespace Game
{
class Tweener;

enum class TweenPathRule : int8_t
{
    Any,     // the row does not look at `path`
    Absent,  // only without `path`
    Present, // only with `path`
};

struct TweenDispatchRow
{
    const char* kind;
    const char* mode; // null: any mode, also none
    TweenPathRule path;
    const char* generatorName;
    const char* applierName;
    void (*generate)(Tweener& tween);         // null until the kind is built
    Ref<ApplyStep> (*bindApplier)(Tweener& tween);
};

// The row of kind and mode (exact, case-sensitive words), or null: a null
// kind, a kind without rows, a null mode where the kind needs one, a mode
// without a row. The rows may be changed (tests install their own kinds).
TweenDispatchRow* FindTweenDispatchRow(System::String* kind, System::String* mode, bool hasPath);
// Every row, in table order, and their number.
TweenDispatchRow* TweenDispatchRows();
int TweenDispatchRowCount();
} // namespace Game
