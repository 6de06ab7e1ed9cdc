// The advisory locks of a test program taken away: a program that lists FlockFaults.cpp among
// its sources has the C library's flock replaced by a wrapper that, while an error is set,
// fails every call with it, as on a file system without locks (an NFS home without its lock
// service: ENOLCK).
#pragma once

namespace zbtest {

// The error every flock fails with from now on; 0: the real flock again.
void SetFlockError(int error);

} // namespace zbtest
