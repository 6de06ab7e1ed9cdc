#pragma once
// The RegExp object of the language (New RegExp) with its Matches, Match and SubMatches.
//
// Patterns run on RE2, which matches in time linear in the text, whenever RE2 can take them.
// Back-references and lookahead are beyond RE2; such patterns run on PCRE2 with a bound on
// its backtracking steps and memory, so that no pattern from a script can hang the program:
// a match that exceeds the bound raises error 5 instead.
#include <memory>
#include <string>
#include <vector>

#include "script/vbs/HostClass.h"

namespace zb::vbs {

class CVbsRuntime;
class IVbsMatcher;

// One match: byte offsets into the searched text; a group that took no part is -1.
struct SVbsMatchSpan {
  std::vector<std::pair<long, long>> groups;  // [0] is the whole match
};

class CVbsRegExp : public CVbsObject {
public:
  explicit CVbsRegExp(CVbsRuntime* rt);
  ~CVbsRegExp() override;
  const CVbsClassInfo* GetClassInfo() const override;

  std::string GetPattern() { return m_strPattern; }
  void SetPattern(const std::string& p);
  bool GetGlobal() { return m_bGlobal; }
  void SetGlobal(bool b);
  bool GetIgnoreCase() { return m_bIgnoreCase; }
  void SetIgnoreCase(bool b);
  bool GetMultiline() { return m_bMultiline; }
  void SetMultiline(bool b);
  bool Test(const std::string& text);
  std::string Replace(const std::string& text, CVbsVariant replacement);
  SVbsObjectResult Execute(const std::string& text);

private:
  IVbsMatcher& Matcher();
  // Charges what the object now holds: its pattern and, once built, its matcher.
  void Charge();
  // Matches from the start (all of them when Global), calling back for each.
  template <class F>
  void ForEachMatch(const std::string& text, F&& f);

  CVbsRuntime* m_pRuntime;
  std::string m_strPattern;
  bool m_bGlobal = false;
  bool m_bIgnoreCase = false;
  bool m_bMultiline = false;
  std::unique_ptr<IVbsMatcher> m_matcher;  // built on first use after a change
  CVbsCharge m_charge;
};

}  // namespace zb::vbs
