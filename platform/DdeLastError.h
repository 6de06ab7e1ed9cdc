// The last error of each DDE client instance. The DDE layer records its failures here and
// the error reporter reads (and clears) them, as the DDE management library does.
#pragma once

#include <cstdint>

constexpr unsigned DMLERR_NO_ERROR = 0;

void DdeSetLastError(uint32_t idInst, unsigned error);
// The instance's last error, which is then reset to DMLERR_NO_ERROR.
unsigned DdeGetLastError(uint32_t idInst);
