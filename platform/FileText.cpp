#include "platform/FileText.h"

#include "platform/Text.h"

namespace zb {

bool IsUtf8FileText(std::string_view bytes, bool bom)
{
    if (!IsValidUtf8(bytes))
        return false;
    if (bom)
        return true;
    for (char c : bytes)
        if ((static_cast<unsigned char>(c) & 0xF0) >= 0xE0)
            return true;
    return false;
}

} // namespace zb
