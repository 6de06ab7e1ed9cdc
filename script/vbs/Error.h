#pragma once
// Run-time and compile errors of the VBScript engine: numbers, the descriptions a Japanese
// system shows, and the exception types that carry them through the interpreter.
#include <stdexcept>
#include <string>

namespace zb::vbs {

// Error numbers the engine raises itself.
enum EVbsErr : long {
  VBSERR_INVALID_CALL = 5,
  VBSERR_OVERFLOW = 6,
  VBSERR_OUT_OF_MEMORY = 7,
  VBSERR_SUBSCRIPT = 9,
  VBSERR_ARRAY_FIXED = 10,
  VBSERR_DIV_ZERO = 11,
  VBSERR_TYPE_MISMATCH = 13,
  VBSERR_OUT_OF_STRING_SPACE = 14,
  VBSERR_OUT_OF_STACK = 28,
  VBSERR_SUB_NOT_DEFINED = 35,
  VBSERR_OBJECT_NOT_SET = 91,
  VBSERR_FOR_NOT_INIT = 92,
  VBSERR_INVALID_NULL = 94,
  VBSERR_OBJECT_REQUIRED = 424,
  VBSERR_CANT_CREATE = 429,
  VBSERR_KEY_EXISTS = 457,
  VBSERR_UNSUPPORTED_TYPE = 458,
  VBSERR_NO_MEMBER = 438,
  VBSERR_WRONG_ARGS = 450,
  VBSERR_PROP_LET_MISSING = 451,
  VBSERR_UNDEFINED = 500,
  VBSERR_ILLEGAL_ASSIGN = 501,
  VBSERR_INVALID_REFERENCE = 505,
  VBSERR_ELEMENT_NOT_FOUND = 32811,
  VBSERR_SYNTAX = 1002,
  VBSERR_EXPECT_COLON = 1003,
  VBSERR_EXPECT_LPAREN = 1005,
  VBSERR_EXPECT_RPAREN = 1006,
  VBSERR_EXPECT_IDENT = 1010,
  VBSERR_EXPECT_EQUAL = 1011,
  VBSERR_EXPECT_IF = 1012,
  VBSERR_EXPECT_TO = 1013,
  VBSERR_EXPECT_END = 1014,
  VBSERR_EXPECT_FUNCTION = 1015,
  VBSERR_EXPECT_SUB = 1016,
  VBSERR_EXPECT_THEN = 1017,
  VBSERR_EXPECT_WEND = 1018,
  VBSERR_EXPECT_LOOP = 1019,
  VBSERR_EXPECT_NEXT = 1020,
  VBSERR_EXPECT_CASE = 1021,
  VBSERR_EXPECT_SELECT = 1022,
  VBSERR_EXPECT_EXPR = 1023,
  VBSERR_EXPECT_STATEMENT = 1024,
  VBSERR_EXPECT_EOS = 1025,
  VBSERR_EXPECT_INT_CONST = 1026,
  VBSERR_EXPECT_WHILE_UNTIL = 1027,
  VBSERR_EXPECT_WITH = 1029,
  VBSERR_INVALID_NUMBER = 1031,
  VBSERR_INVALID_CHAR = 1032,
  VBSERR_UNTERMINATED_STRING = 1033,
  VBSERR_INVALID_ME = 1037,
  VBSERR_LOOP_WITHOUT_DO = 1038,
  VBSERR_INVALID_EXIT_DO = 1039,
  VBSERR_INVALID_FOR_VAR = 1040,
  VBSERR_REDEFINED = 1041,
  VBSERR_MUST_BE_FIRST = 1042,
  VBSERR_NO_PARENS_SUB = 1044,
  VBSERR_EXPECT_LITERAL = 1045,
  VBSERR_EXPECT_IN = 1046,
  VBSERR_EXPECT_CLASS = 1047,
  VBSERR_MUST_BE_IN_CLASS = 1048,
  VBSERR_EXPECT_LET_SET_GET = 1049,
  VBSERR_EXPECT_PROPERTY = 1050,
  VBSERR_PROP_ARG_COUNT = 1051,
  VBSERR_INIT_TERM_ARGS = 1053,
  VBSERR_PROP_NEEDS_ARG = 1054,
  VBSERR_INVALID_NEXT = 1055,
  VBSERR_UNKNOWN_RUNTIME = 0x7FFFFFFF,  // placeholder for numbers without a text
};

// The error number of an interrupt when the caller names none (E_ABORT as a signed long).
constexpr long VBSERR_INTERRUPT_DEFAULT = -2147467260L;

// Description a Japanese system shows for a VBScript error number; empty when unknown.
std::string VbsErrorText(long number);

// Err.Source of the engine's own errors.
extern const char* const VBS_SOURCE_RUNTIME;  // "Microsoft VBScript 実行時エラー"
extern const char* const VBS_SOURCE_COMPILE;  // "Microsoft VBScript コンパイル エラー"

// A run-time error on its way to the nearest On Error Resume Next or to the run's end.
class CVbsRuntimeError : public std::exception {
public:
  explicit CVbsRuntimeError(long number, std::string description = {}, std::string source = {});
  const char* what() const noexcept override { return m_strDescription.c_str(); }
  long m_nNumber;
  std::string m_strDescription;
  std::string m_strSource;
  std::string m_strHelpFile;  // as Err.Raise gave them
  long m_nHelpContext = 0;
  // Where it happened: set by the innermost frame it leaves.
  bool m_bHasPos = false;
  int m_nBlock = 0;
  int m_nLine = 0;
  int m_nColumn = 0;
};

// A compile error: the block is rejected and nothing of it runs.
class CVbsCompileError : public std::exception {
public:
  CVbsCompileError(long number, int line, int column);
  const char* what() const noexcept override { return m_strDescription.c_str(); }
  long m_nNumber;
  std::string m_strDescription;
  int m_nLine;    // 1-based
  int m_nColumn;  // 0-based
};

// An abort requested by the host: never trapped by On Error.
class CVbsAbort {
public:
  bool m_bHasPos = false;
  int m_nBlock = 0;
  int m_nLine = 0;
  int m_nColumn = 0;
};

[[noreturn]] void VbsThrow(long number);

}  // namespace zb::vbs
