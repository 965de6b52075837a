#pragma once
// What the device's sources and this area's tests share about the batching
// and skinning state, which is process-wide.

class JobScheduler;

// Frees the static batch index buffer (device destruction).
void FreeStaticBatchIndexBuffer();

// The scheduler skinning jobs run on: the engine's (GetJobScheduler) unless a
// test installs its own; null restores the engine's. Without any scheduler
// the jobs run at submission.
void SetSkinningJobSchedulerForTests(JobScheduler* scheduler);
