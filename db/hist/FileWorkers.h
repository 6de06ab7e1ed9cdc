// Work on the nineteen history files side by side: each file's step runs on one of a few
// threads while the caller waits. A file's connection is only ever used by one thread at a time
// (the thread that takes the file's number), which is the database layer's rule.
#pragma once

#include <functional>
#include <set>

struct sqlite3;

// Runs step(n) for every n in [0, count) on a few threads (the calling thread is one of them)
// and returns when all are done. step must not throw. A commit that fails in a step is cleared
// out of its log on the calling thread once all are done (CFailedCommits): the program's own
// reads, which clearing may finish, are never touched by a helper. Answers the connections whose
// failed commit could not be cleared.
std::set<sqlite3*> RunForFiles(unsigned count, const std::function<void(unsigned)>& step);
