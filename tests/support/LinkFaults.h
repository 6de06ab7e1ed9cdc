// Links taken away: a program that lists LinkFaults.cpp among its sources has the C library's
// link and renameat2 replaced by wrappers that, while links are refused, fail every link with
// EPERM and every rename with flags (one that replaces nothing) with EINVAL, as a virtual
// machine's shared folder does.
#pragma once

namespace zbtest {

// Whether links are refused from now on.
void RefuseLinks(bool bRefused);

} // namespace zbtest
