/*
 * Stores placed texts as one memo and reads them back. MakeMemo writes the head, then for each
 * text its numbers, the font from FontFields and the text behind its length. ReadMemo passes one
 * reader from record to record; ParseRecord takes the fields in the order written and leaves the
 * font to ReadFont. Writer and reader must change together, because nothing but position
 * identifies a field.
 */
#include "chart/model/DrawTextData.h"

#include "app/model/DecimalText.h"
#include "chart/model/DrawMemoReader.h"
#include "platform/Text.h"

#include <climits>

namespace {

constexpr int kMaxPane = 5;
constexpr int kMaxKind = 8;
// MakeMemo casts colours to int, so kPaneBackground is stored as -1; converting -1 back to an
// unsigned 32-bit value gives 0xFFFFFFFF again.
constexpr long long kMinColour = INT32_MIN;
constexpr long long kMaxColour = UINT32_MAX;
constexpr std::string_view kRecordEnd = "\t\r\n";

std::string FontFields(const SDrawFont& f)
{
    return zb::Sprintf("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,", f.lfHeight, f.lfWidth, f.lfEscapement,
                       f.lfOrientation, f.lfWeight, f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet,
                       f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily) +
           zb::CutCp932(f.lfFaceName, SDrawFont::kMaxFaceBytes) + ",";
}

bool ReadFont(CDrawMemoReader& r, SDrawFont& f)
{
    std::string_view face;
    // The numbers go straight into f, so a failure part-way leaves it half filled; ReadMemo then
    // drops the whole record.
    const bool ok = r.Int(f.lfHeight, -SDrawFont::kMaxHeight, SDrawFont::kMaxHeight) &&
                    r.Int(f.lfWidth, 0, SDrawFont::kMaxHeight) && r.Int(f.lfEscapement, -3600, 3600) &&
                    r.Int(f.lfOrientation, -3600, 3600) && r.Int(f.lfWeight, 0, 1000) &&
                    r.Int(f.lfItalic, 0, 255) && r.Int(f.lfUnderline, 0, 255) && r.Int(f.lfStrikeOut, 0, 255) &&
                    r.Int(f.lfCharSet, 0, 255) && r.Int(f.lfOutPrecision, 0, 255) &&
                    r.Int(f.lfClipPrecision, 0, 255) && r.Int(f.lfQuality, 0, 255) &&
                    r.Int(f.lfPitchAndFamily, 0, 255) && r.Field(face);
    if (ok)
        f.lfFaceName = zb::CutCp932(face, SDrawFont::kMaxFaceBytes);
    return ok;
}

} // namespace

std::string CDrawTextData::MakeMemo(const std::list<CDrawTextData>& texts)
{
    std::string memo =
        CDrawMemoReader::Head(texts.empty() ? std::string(kVersion) : texts.front().m_strVersion, texts.empty());
    for (const CDrawTextData& t : texts) {
        memo += zb::Sprintf("%d,", t.m_nBar) + zb::FormatFixedClassic(t.m_dValue, 6) + ",";
        memo += zb::Sprintf("%d,%d,%d,%d,%d,%d,%d,", t.m_nWidth, t.m_nHeight, static_cast<int>(t.m_crText),
                            static_cast<int>(t.m_crBack), t.m_nBackMode, t.m_nPane, t.m_nKind);
        memo += FontFields(t.m_font);
        memo += zb::Sprintf("%zu,", zb::Cp932Length(t.m_strText)) + t.m_strText;
        memo += kRecordEnd;
    }
    return memo;
}

bool CDrawTextData::ReadMemo(std::string_view memo, std::list<CDrawTextData>& texts)
{
    CDrawMemoReader reader(memo);
    bool objects = false;
    if (!reader.ReadHead(kVersion, objects))
        return false;
    if (!objects)
        return true;
    while (!reader.AtEnd()) {
        CDrawTextData text;
        // Records cannot be split at line breaks, as drawn lines are, since a text may contain
        // them. A successful ParseRecord leaves the reader just behind the end mark, where the
        // next record begins.
        if (!text.ParseRecord(reader))
            return false;
        texts.push_back(text);
    }
    return true;
}

// The text is taken by its stored length: the whole characters whose CP932 length makes up
// the count, so commas, line breaks and even the record end may appear inside it.
bool CDrawTextData::ParseRecord(CDrawMemoReader& r)
{
    long long length = 0;
    if (!(r.Int(m_nBar, INT_MIN, INT_MAX) && r.Double(m_dValue) && r.Int(m_nWidth, 0, INT_MAX) &&
          r.Int(m_nHeight, 0, INT_MAX) && r.Int(m_crText, kMinColour, kMaxColour) &&
          r.Int(m_crBack, kMinColour, kMaxColour) && r.Int(m_nBackMode, BACK_TRANSPARENT, BACK_FILLED) &&
          r.Int(m_nPane, 0, kMaxPane) && r.Int(m_nKind, 0, kMaxKind) && ReadFont(r, m_font) &&
          r.Int(length, 0, INT_MAX)))
        return false;
    const std::string_view rest = r.Rest();
    const std::string text = zb::CutCp932(rest, static_cast<size_t>(length));
    // A count that ends inside a character or runs past the memo yields a shorter text and is
    // refused: before two double-byte characters, a count of 3 takes only the first, which is 2
    // bytes.
    if (zb::Cp932Length(text) != static_cast<size_t>(length))
        return false;
    m_strText = text;
    // The reader moves by the bytes the text occupies in the memo, which can differ from its CP932
    // length.
    r.Skip(text.size());
    return r.Expect(kRecordEnd);
}

bool CDrawTextData::IsStorableText(std::string_view text)
{
    return zb::IsCp932Text(text);
}
