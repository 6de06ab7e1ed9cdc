/*
 * Holds the texts in a vector beside the chosen index, which Assign resets and Append leaves
 * alone; Stepped only computes an index, and Select is what stores one.
 */
#include "platform/EntryList.h"

#include <algorithm>

namespace {

char LowerAscii(char c)
{
    // Other bytes pass unchanged, so non-ASCII UTF-8 characters must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void CEntryList::Assign(std::vector<std::string> entries)
{
    m_entries = std::move(entries);
    m_nSelection = -1;
}

int CEntryList::Append(std::string entry)
{
    m_entries.push_back(std::move(entry));
    return GetCount() - 1;
}

const std::string& CEntryList::GetEntry(int n) const
{
    static const std::string s_empty;
    return n >= 0 && n < GetCount() ? m_entries[static_cast<size_t>(n)] : s_empty;
}

bool CEntryList::Select(int n)
{
    if (n < -1 || n >= GetCount())
        return false;
    m_nSelection = n;
    return true;
}

int CEntryList::FindPrefix(const std::string& text) const
{
    const auto begins = [&text](const std::string& entry) {
        // The size test keeps std::equal from reading past a shorter entry; an empty text matches
        // the first entry.
        return entry.size() >= text.size() &&
               std::equal(text.begin(), text.end(), entry.begin(),
                          [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
    };
    const auto at = std::find_if(m_entries.begin(), m_entries.end(), begins);
    return at == m_entries.end() ? -1 : static_cast<int>(at - m_entries.begin());
}

int CEntryList::Stepped(int step) const
{
    if (m_entries.empty())
        return -1;
    if (m_nSelection < 0)
        return 0;
    // With 5 entries and 3 chosen, a step of 10 gives 13, held to 4.
    return std::clamp(m_nSelection + step, 0, GetCount() - 1);
}
