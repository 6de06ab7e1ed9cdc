// The texts of the script screening: the script of one expression as the host runs it, the
// messages of a script that failed, the note of a stock and the function file.
#pragma once

#include <cstddef>
#include <string>

class CRosokuScript {
public:
    // A normal run traps run-time errors and records them with GetErrInfo; a debug run and the
    // retry that lets the engine report an error itself do neither.
    enum class EText { Normal, Debug, Retry };

    static constexpr size_t kMaxNoteBytes = 254;  // CP932 bytes of column e_memo

    // "Option Explicit", the trap, the function file's text (null: none), "Cal<n> <expr>" and
    // the GetErrInfo line, each ending in a line feed; line numbers of errors count in this text.
    static std::string Assemble(EText kind, int n, const std::string& strExpr, const std::string* pFuncText);
    // Its two parts: the head, up to the function file, is the same for every row of a run.
    static std::string Head(EText kind, const std::string* pFuncText);
    static std::string Tail(EText kind, int n, const std::string& strExpr);

    // "式<n>のエラー\n" with the description, then "\n" and the function error when given, then,
    // with the function file in use, "\n" and the line as "%03d:%s".
    static std::string ErrorText(int n, const std::string& strDesc, const std::string& strFuncError, bool bWithLine,
                                 int nLine, const std::string& strLine);

    // Row n's expression ran past the budget for the stock: the run stops with this text.
    // A search stopped by 中断 after nDone of nTotal stocks.
    static std::string StoppedText(int nTotal, int nDone);
    static std::string BudgetText(int n, const std::string& strExpr, const std::string& strCode, int nBudgetMs);

    // The note cut to its first kMaxNoteBytes CP932 bytes, never inside a character.
    static std::string CutNote(const std::string& strNote);

    // The function file as the run puts it ahead of an expression: each line followed by a line
    // feed and one more line feed after the last. False with the user's message (the path and
    // "の読込に失敗しました。", then the reason) when it cannot be read or is not a CP932 text.
    static bool ReadFuncFile(const std::string& strPath, std::string& strText, std::string& strMessage);
};
