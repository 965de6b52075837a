#pragma once
// The player's preload manager: the one queue of asynchronous loading
// operations (PreloadQueue.h) that the frame loop integrates every frame.
// Created at engine start, destroyed at shutdown (after the quit request
// stopped its thread).
//
// Thread: main thread only.

class PreloadQueue;

// Null before CreatePreloadManager and after DestroyPreloadManager.
PreloadQueue* GetPreloadManager();
// Does nothing when it exists.
void CreatePreloadManager();
// Stops the loading thread (finishing the running operation, cancelling the
// queued ones) and deletes the queue.
void DestroyPreloadManager();
