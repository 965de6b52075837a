/*
 * Builds the queue's request objects: the plain constructor supplies the time-out and attempt
 * count, and the others fill in only what the caller knows.
 */
#include "Game/Effects/Records/RecordRequest.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void RecordRequest::ctor()
{
    timeout = 5.0f;
    retriesLeft = 3;
}

void RecordRequest::ctor(int32_t kind_) { kind = kind_; }

void RecordRequest::ctor(int32_t kind_, Ref<System::Object> argument_)
{
    kind = kind_;
    argument = argument_;
}

void RecordRequest::ctor(int32_t kind_, Ref<System::Object> argument_, float timeout_)
{
    kind = kind_;
    argument = argument_;
    timeout = timeout_;
}

void RecordRequest::ctor(int32_t kind_, float timeout_)
{
    kind = kind_;
    timeout = timeout_;
}

void RecordRequest::ctor(int32_t kind_, Ref<System::Object> argument_, Ref<System::String> result_, int32_t state_)
{
    kind = kind_;
    argument = argument_;
    result = result_;
    state = state_;
}

// Copies every field, retriesLeft included, so the copy keeps the attempts already used up. The
// argument, result and records are references, so both requests point at the same objects
// afterwards.
void RecordRequest::ctor(Ref<RecordRequest> other)
{
    kind = other->kind;
    argument = other->argument;
    timeout = other->timeout;
    result = other->result;
    state = other->state;
    records = other->records;
    retriesLeft = other->retriesLeft;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RecordRequest, "Assembly-CSharp", "Game", "RecordRequest") {}
