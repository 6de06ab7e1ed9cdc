#include "app/model/ZembraxSettings.h"

CZembraxSettings::Colour CZembraxSettings::GetChangeColor(double dChange) const
{
    // Walk the boundaries from the highest down; comparisons are strict and a NaN never
    // compares, so it falls through to the lowest class.
    for (int i = 0; i < 8; ++i) {
        if (dChange > m_dSection[i])
            return m_crBordTextCol[8 - i];
    }
    return m_crBordTextCol[0];
}
