/*
 * Builds the script text around an expression, words the messages for the user, shortens notes and
 * reads the function file. Assemble is exactly Head followed by Tail, so error lines count the
 * same whether a row runs as one text or as a program after a shared head.
 */
#include "screen/model/RosokuScript.h"

#include "platform/Text.h"
#include "script/host/ZbcReader.h"

std::string CRosokuScript::Assemble(EText kind, int n, const std::string& strExpr, const std::string* pFuncText)
{
    return Head(kind, pFuncText) + Tail(kind, n, strExpr);
}

std::string CRosokuScript::Head(EText kind, const std::string* pFuncText)
{
    std::string text = "Option Explicit\n";
    if (kind == EText::Normal)
        text += "On Error Resume Next\n";
    // The text has to end in a line feed, as ReadFuncFile ensures, or the Cal line would join its
    // last line.
    if (pFuncText)
        text += *pFuncText;
    return text;
}

std::string CRosokuScript::Tail(EText kind, int n, const std::string& strExpr)
{
    std::string text = "Cal" + std::to_string(n) + " " + strExpr + "\n";
    // Stands directly after the Cal line, while Err still holds what the trap caught there.
    if (kind == EText::Normal)
        text += "GetErrInfo Err.Number, Err.Description, Err.Source\n";
    return text;
}

std::string CRosokuScript::ErrorText(int n, const std::string& strDesc, const std::string& strFuncError,
                                     bool bWithLine, int nLine, const std::string& strLine)
{
    std::string text = "式" + std::to_string(n) + "のエラー\n" + strDesc;
    if (!strFuncError.empty())
        text += "\n" + strFuncError;
    if (bWithLine)
        text += "\n" + zb::Sprintf("%03d:", nLine) + strLine;
    return text;
}

std::string CRosokuScript::StoppedText(int nTotal, int nDone)
{
    return zb::Sprintf("検索を中断しました。%d銘柄中%d銘柄を検索しました。", nTotal, nDone);
}

std::string CRosokuScript::BudgetText(int n, const std::string& strExpr, const std::string& strCode, int nBudgetMs)
{
    return zb::Sprintf("式%dの計算が制限時間(%g秒)を超えたので検索を中止しました。\nコード:%s\n式%d:%s", n,
                       nBudgetMs / 1000.0, strCode.c_str(), n, strExpr.c_str());
}

std::string CRosokuScript::CutNote(const std::string& strNote)
{
    if (zb::Cp932Length(strNote) <= kMaxNoteBytes)
        return strNote;
    // Whole UTF-8 characters are taken while their CP932 form still fits.
    size_t nBytes = 0, pos = 0;
    while (pos < strNote.size()) {
        size_t next = pos + 1;
        // Bytes of the form 10xxxxxx continue a character, so next stops at the start of the
        // following one.
        while (next < strNote.size() && (static_cast<unsigned char>(strNote[next]) & 0xC0) == 0x80)
            ++next;
        const size_t nChar = zb::Cp932Length(std::string_view(strNote).substr(pos, next - pos));
        // With 253 bytes taken, a two-byte character would make 255, so the note ends at 253.
        if (nBytes + nChar > kMaxNoteBytes)
            break;
        nBytes += nChar;
        pos = next;
    }
    return strNote.substr(0, pos);
}

bool CRosokuScript::ReadFuncFile(const std::string& strPath, std::string& strText, std::string& strMessage)
{
    std::string text, reason;
    if (!CZbcReader::ReadFile(strPath, text, reason)) {
        strMessage = strPath + "の読込に失敗しました。\n" + reason;
        return false;
    }
    strText = text + "\n";
    return true;
}
