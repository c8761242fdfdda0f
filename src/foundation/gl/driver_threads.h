// The threads the software GL driver (Mesa's llvmpipe) draws on. It starts
// its drawing threads with every context, one per core unless told
// otherwise, so a render farm running several renders on one machine pins
// each process's share here. The drawing is split by screen tiles, so the
// pixels of a frame do not depend on the number of threads.
#pragma once

// The most threads a process may ask for: the driver's own limit.
constexpr int kMaxGLDriverThreads = 32;

// Makes the contexts created from now on draw on threads threads (1 to
// kMaxGLDriverThreads; 1: on the calling thread itself, starting none).
// Takes effect for contexts made afterwards only: call it before the first
// renderer is created. False for a count out of range.
bool SetGLDriverThreads(int threads);
// The cores this process may run on (its CPU affinity), at least 1: what
// the driver uses when no count was set.
int GetAvailableCores();
// The threads the process runs now (the entries of /proc/self/task); 0
// when they cannot be counted. The difference across the creation of the
// contexts is what the driver started.
int CountProcessThreads();
