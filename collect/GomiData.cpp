/*
 * Moves three kinds of block between memory and an archive, with one function per block for both
 * loading and saving. The order of the calls is the file layout, and the first failure ends the
 * block with false.
 */
#include "collect/GomiData.h"

#include "core/MsArchive.h"

// A negative count gives empty lists. Loading fills existing entries, so this must run first; the
// three lists must stay equally long.
void CGomiData2::Create(int32_t count)
{
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    m_first.assign(n, CTextBuf());
    m_values.assign(n, {});
    m_second.assign(n, CTextBuf());
}

bool CGomiData2::SerializeGomi2(CMsArchive& ar)
{
    CDLJShareFunc share;
    for (CTextBuf& text : m_first)
        if (!text.SerializeText2(ar)) return false;
    for (size_t j = 0; j < m_values.size(); ++j) {
        for (int32_t& value : m_values[j])
            if (!share.SerializeData2(ar, value)) return false;
        if (!m_second[j].SerializeText2(ar)) return false;
    }
    return true;
}

int64_t CGomiData2::GetDataSize() const
{
    int64_t size = 0;
    for (size_t j = 0; j < m_first.size(); ++j)
        size += int64_t(m_first[j].Length()) + m_second[j].Length() + 28;
    return size;
}

bool CGomiData::SerializeGomi(CMsArchive& ar)
{
    CDLJShareFunc share;
    for (int32_t& value : m_values)
        if (!share.SerializeData2(ar, value)) return false;
    return m_text.SerializeText2(ar);
}

bool CDataTick::SerializeTick(CMsArchive& ar)
{
    CDLJShareFunc share;
    for (int32_t& value : m_head)
        if (!share.SerializeData2(ar, value)) return false;
    // A count of 20 gives 5 further integers; 15 or less gives none.
    const int64_t extra = m_head[0] > 15 ? int64_t(m_head[0]) - 15 : 0;
    if (ar.IsLoading()) {
        // Checked before memory is taken; the 1 added is m_last.
        if (!ar.CheckCount(extra + 1, 4, "CDataTick::SerializeTick")) return false;
        m_overflow.assign(static_cast<size_t>(extra), 0);
    } else {
        // Pads or cuts the list so that what is written agrees with the count.
        m_overflow.resize(static_cast<size_t>(extra), 0);
    }
    for (int32_t& value : m_overflow)
        if (!share.SerializeData2(ar, value)) return false;
    return share.SerializeData2(ar, m_last);
}
