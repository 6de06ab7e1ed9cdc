/*
 * Loads the five list colours from the profile, each with the same default the struct starts with,
 * so a fresh struct keeps its colours when the profile has no entries.
 */
#include "board/lists/model/ListColours.h"

#include "platform/ProfileStore.h"

void SListColours::Read()
{
    const CProfileStore store;
    m_colBk0 = static_cast<Colour>(store.GetInt("Config", "ListColBK0", 0xFFFFFF));
    m_colBk1 = static_cast<Colour>(store.GetInt("Config", "ListColBK1", 0xDBDBDB));
    m_colTextD = static_cast<Colour>(store.GetInt("Config", "ListColTextD", 0));
    m_colTextP = static_cast<Colour>(store.GetInt("Config", "ListColTextP", 0x9F00));
    m_colTextN = static_cast<Colour>(store.GetInt("Config", "ListColTextN", 0xFF));
}
