// The behaviour parameters of GameData: per enemy kind and variant, the
// parameter vector the kind component reads and the animation step lists it
// plays. A step is animation index, cross-fade time, restart flag, then for
// steps with an action: action time, value, attack flag.
#include "Game/Data/GameData.h"

#include <initializer_list>
#include <vector>

namespace Game
{
namespace
{
// One step, or count equal steps in a row.
struct StepRun
{
    // A bare brace list such as {8, 0, 0} selects this constructor, so a single step can stand
    // directly in a list of runs; count keeps its default of 1.
    StepRun(std::initializer_list<float> step) : values(step) {}
    StepRun(int32_t repeat, std::initializer_list<float> step) : count(repeat), values(step) {}
    int32_t count = 1;
    // The values are copied out of the initializer list, whose storage ends with the expression
    // that wrote it.
    std::vector<float> values;
};
StepRun Times(int32_t count, std::initializer_list<float> step) { return StepRun(count, step); }

// One variant as the tables below write it. The members are filled by position, so their order
// here must match the order within each row.
struct Entry
{
    std::vector<float> parameters;
    std::vector<StepRun> firstSteps;
    std::vector<StepRun> secondSteps; // none: the entry has two parts
};

Ref<Array<float>> Floats(const std::vector<float>& values)
{
    Ref<Array<float>> array = Array<float>::New(static_cast<int32_t>(values.size()));
    for (int32_t i = 0; i < array->Length(); ++i)
        array[i] = values[i];
    return array;
}

// Expands the runs into one array per step. The counts are summed first because the array gets its
// length at creation: longBurst gives 1 + 11 + 1 = 13 steps. Repeated steps each get an array of
// their own, so changing one leaves its equals alone.
Ref<Array<Array<float>>> StepList(const std::vector<StepRun>& runs)
{
    int32_t length = 0;
    for (const StepRun& run : runs)
        length += run.count;
    Ref<Array<Array<float>>> steps = Array<Array<float>>::New(length);
    int32_t next = 0;
    for (const StepRun& run : runs)
        for (int32_t i = 0; i < run.count; ++i)
            steps[next++] = Floats(run.values);
    return steps;
}

// Builds one kind's variants in list order, so a row's position is its variant index; inserting or
// moving a row renumbers those after it.
Ref<Array<Array<System::Object>>> Kind(const std::vector<Entry>& entries)
{
    Ref<Array<Array<System::Object>>> variants = Array<Array<System::Object>>::New(static_cast<int32_t>(entries.size()));
    for (int32_t variant = 0; variant < variants->Length(); ++variant)
    {
        const Entry& entry = entries[variant];
        // An empty second list leaves the third part out altogether, so code reading part 2 must
        // first know that the kind has one.
        const bool second = !entry.secondSteps.empty();
        Ref<Array<System::Object>> parts = Array<System::Object>::New(second ? 3 : 2);
        parts[0] = Floats(entry.parameters);
        parts[1] = StepList(entry.firstSteps);
        if (second)
            parts[2] = StepList(entry.secondSteps);
        variants[variant] = parts;
    }
    return variants;
}
} // namespace

// Fills table[kind][variant][part], where part 0 is the parameter vector and parts 1 and 2 are
// step lists. The named lists are shared only as source data: each use is expanded into fresh
// arrays. Parameter vectors have one length per kind: 8 values for kinds 0 and 1, then 7, 9, 4 and
// 10.
void GameData::BuildEnemyBehaviourParams(StaticFields& s)
{
    const std::vector<StepRun> lookIdle = {{8, 0, 0}, {2, 0, 0}};
    const std::vector<StepRun> walkIdle = {{4, 0, 0}, {2, 0, 0}};
    const std::vector<StepRun> idle = {{2, 0, 0}};
    const std::vector<StepRun> aimedShot = {{0, 0, 0, 0.3f, 0, 0}, {4, 0, 1}, {8, 0, 1}, {2, 0, 0}};
    // Four steps: three actions with value 1, of which only the first sets the attack flag, then
    // animation 2.
    const std::vector<StepRun> burst = {{0, 0, 1, 0, 1, 1}, Times(2, {0, 0, 1, 0, 1, 0}), {2, 0, 0}};
    const std::vector<StepRun> longBurst = {{0, 0, 1, 0, 3, 0}, Times(11, {0, 0, 1, 0, 1, 0}), {2, 0, 0}};
    const std::vector<StepRun> shotAndWalk = {{0, 0, 1, 0, 1, 1}, {4, 0, 1}, {2, 0, 0}};
    const std::vector<StepRun> throwShot = {{0, 0, 1, 0, 4, 0}, {2, 0, 0}};
    const std::vector<StepRun> volley = {Times(3, {0, 0, 1, 0, 1, 1}), {4, 0, 0}, {2, 0, 0}};

    Ref<Array<Array<Array<System::Object>>>> table = Array<Array<Array<System::Object>>>::New(6);
    // Variants 5 and 6 hold equal data but remain separate rows, since dropping one would shift
    // variants 7 to 11.
    table[0] = Kind({
        {{2, 6, 3, 3, 3, 3, 6, 3}, lookIdle, aimedShot},
        {{2, 6, 3, 3, 3, 3, 6, 3}, walkIdle, burst},
        {{2, 6, 3, 3, 2, 3, 6, 3}, walkIdle, burst},
        {{8, 8, 3, 3, 2, 3, 8, 3}, walkIdle, burst},
        {{2, 6, 6, 3, 2, 3, 6, 6}, {{4, 0, 1}, {2, 0, 0}}, burst},
        {{8, 8, 3, 2, 4, 2, 8, 3}, walkIdle, longBurst},
        {{8, 8, 3, 2, 4, 2, 8, 3}, walkIdle, longBurst},
        {{2, 6, 2.5f, 2.5f, 3, 5, 8, 2.5f}, {{8, 0, 1}, {4, 0, 0}, {2, 0, 0}}, shotAndWalk},
        {{2, 2, 2.5f, 5, 3, 1, 6, 3}, idle, throwShot},
        {{2, 6, 3, 3, 4.5f, 3, 6, 3}, walkIdle, volley},
        {{8, 8, 3, 3, 4.5f, 3, 8, 3}, walkIdle, volley},
        {{2, 6, 3, 3, 3, 12, 6, 3}, lookIdle, aimedShot},
    });
    // Variant numbers do not carry over from kind 0: throwShot is variant 8 there and 6 here.
    table[1] = Kind({
        {{2, 6, 2.5f, 3, 3, 3, 6, 2.5f}, lookIdle, aimedShot},
        {{2, 6, 2.5f, 3, 3, 3, 6, 2.5f}, walkIdle, burst},
        {{2, 6, 2.5f, 3, 2, 3, 6, 2.5f}, walkIdle, burst},
        {{2, 8, 2.5f, 3, 2, 3, 8, 2.5f}, walkIdle, burst},
        {{2, 8, 2.5f, 2, 4, 3, 8, 2.5f}, walkIdle, longBurst},
        {{2, 8, 2.5f, 2.5f, 3, 3, 8, 2.5f}, walkIdle, shotAndWalk},
        {{2, 2, 2.5f, 2, 3, 1, 8, 2.5f}, idle, throwShot},
        {{2, 6, 2.5f, 3, 4.5f, 3, 6, 2.5f}, walkIdle, volley},
    });
    const std::vector<StepRun> leap = {{0, 0, 1, 0.65f, 0, 1}, {2, 0, 0}};
    table[2] = Kind({
        {{2, 6, 3, 1, 8, 15, 3}, {{4, 0, 1}}, leap},
        {{2, 6, 3, 3, 6, 12, 5}, {{4, 0, 1}}, leap},
    });
    const std::vector<StepRun> strike = {{0, 0, 0, 0.5f, 0, 1}, {2, 0, 0}};
    table[3] = Kind({
        {{2, 4, 3, 3, 1, 3, 3, 4, 3}, idle, strike},
        {{2, 4, 3, 3, 1, 3, 3, 4, 3}, idle, strike},
    });
    // Steps of kind 4 stop after the action value, five numbers without an attack flag.
    const std::vector<StepRun> pop = {{6, 0, 1, 0, 1}};
    // With the second list empty throughout, these variants have two parts.
    table[4] = Kind({
        {{0, 6, 3, 3},
         {{2, 0, 1, 0, 1}, {0, 0, 1, 0.1f, 1}, {2, 0, 1, 0, 1}, {4, 0, 1, 0.1f, 1}, {2, 0, 1, 0, 1}, {8, 0, 1, 0.1f, 1}},
         {}},
        {{0, 6, 3, 3}, {Times(3, {0, 0, 1, 0, 1})}, {}},
        {{1, 6, 3, 0.3f}, pop, {}},
        {{0, 6, 2, 0.3f}, pop, {}},
        {{0, 6, 3, 0.3f}, pop, {}},
    });
    table[5] = Kind({
        {{2, 6, 4, 3, 2, 2, 6, 4, 3, 8}, lookIdle, aimedShot},
        {{2, 8, 4, 1, 3, 1, 8, 4, 9, 8}, walkIdle, longBurst},
        {{2, 2, 4, 1, 2, 1, 8, 4, 7, 8}, idle, {{0, 0, 1, 0, 4, 0}, {4, 0, 1}, {2, 0, 0}}},
    });
    // Published only once all six kinds are filled.
    s.enemyBehaviourParams = table;
}
} // namespace Game
