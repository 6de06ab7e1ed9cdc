// Callgrind's client requests for the benchmarks that dump their parts one at a time: without
// valgrind's header the requests do nothing, and the benchmarks still build and run.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(part)
#endif
