/*
 * Moves lists of stock codes between the board, the clipboard and text files. BoardCodes supplies
 * the vector that ClipText and WriteFile turn into text, one code to a line. ReadFile goes the
 * other way but gives back one string with uniform line ends, leaving the split into codes to its
 * caller. The functions share no state.
 */
#include "board/model/CodeList.h"

#include "app/model/AtomicTextFile.h"
#include "board/model/ZembraxDocData.h"
#include "platform/FileText.h"
#include "platform/Text.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

} // namespace

std::vector<std::string> CCodeList::BoardCodes(const CZembraxDocData& doc)
{
    std::vector<std::string> codes;
    for (const CDownData& entry : doc.m_BordData) {
        // The first empty code ends the list, so entries behind it are ignored.
        if (entry.m_code.empty())
            break;
        codes.push_back(entry.m_code);
    }
    return codes;
}

std::string CCodeList::ClipText(const std::vector<std::string>& codes)
{
    std::string strText;
    for (const std::string& code : codes)
        strText += code + "\r\n";
    return strText;
}

void CCodeList::WriteFile(const std::string& strPath, const std::vector<std::string>& codes)
{
    CAtomicTextFile file(strPath);
    std::string strText;
    for (const std::string& code : codes)
        strText += code + "\n";
    file.Write(strText);
    // Comes last, so a write that throws never gets as far as putting the new file in place.
    file.Commit();
}

std::string CCodeList::ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        throw std::system_error(errno, std::generic_category(), "cannot open " + strPath);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Tells a read error from the plain end of the file; a partial list would otherwise pass for a
    // whole one.
    if (in.bad())
        throw std::system_error(EIO, std::generic_category(), "cannot read " + strPath);
    // A list saved by another program may be UTF-8, often with its BOM ahead of the first code.
    std::string_view text = bytes;
    // The finding is kept after the cut, because FileCodeOf no longer sees the mark and has to be
    // told of it.
    const bool bom = text.substr(0, kBom.size()) == kBom;
    if (bom)
        text.remove_prefix(kBom.size());
    const std::string strUtf8 = zb::FileCodeOf(text, bom) == zb::EFileCode::Cp932 ? zb::Cp932ToUtf8(text) : std::string(text);
    std::string strText;
    std::string strLine;
    for (size_t i = 0; i < strUtf8.size(); ++i) {
        const char c = strUtf8[i];
        if (c == '\r' || c == '\n') {
            strText += strLine + "\n";
            strLine.clear();
            // The LF of a CR LF pair is skipped, or an empty line would follow each code:
            // "7203\r\n6758" becomes "7203\n6758\n", the last line getting its end below.
            if (c == '\r' && i + 1 < strUtf8.size() && strUtf8[i + 1] == '\n')
                ++i;
        } else {
            strLine += c;
        }
    }
    if (!strLine.empty())
        strText += strLine + "\n";
    return strText;
}
