// Work on the nineteen history files side by side: each file's step runs on one of a few
// threads while the caller waits. A file's connection is only ever used by one thread at a time
// (the thread that takes the file's number), which is the database layer's rule.
#pragma once

#include <functional>

// Runs step(n) for every n in [0, count) on a few threads (the calling thread is one of them)
// and returns when all are done. step must not throw.
void RunForFiles(unsigned count, const std::function<void(unsigned)>& step);
