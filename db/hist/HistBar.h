// One stored daily bar of a history file: the four prices and the 64-bit volume.
#pragma once

#include <cmath>
#include <cstdint>

struct CHistBar {
    double m_dOpen = 0.0;
    double m_dHigh = 0.0;
    double m_dLow = 0.0;
    double m_dClose = 0.0;
    int64_t m_nVolume = 0;
    // A stored row may hold Null in a value column (rows not written by AddNew); such a bar
    // never equals a new one.
    bool m_bHasNull = false;
    bool m_bNullVolume = false;   // the volume is the Null (m_nVolume then 0)

    bool SameValues(const CHistBar& o) const
    {
        return !m_bHasNull && !o.m_bHasNull && m_dOpen == o.m_dOpen && m_dHigh == o.m_dHigh &&
               m_dLow == o.m_dLow && m_dClose == o.m_dClose && m_nVolume == o.m_nVolume;
    }
};
