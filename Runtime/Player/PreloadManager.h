#pragma once
// The player's preload manager: the one queue of asynchronous loading
// operations (PreloadQueue.h) that the frame loop integrates every frame.
// Created at engine start (or by the first level load), destroyed at
// shutdown (after the quit request stopped its thread). Its thread
// "KeltoPreload" is attached to the scripting runtime while it runs; each
// step first does the texture uploads queued by other threads and advances
// the procedural textures (PlayerServices).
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
