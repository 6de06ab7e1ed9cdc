// SQL functions with the meaning of the Jet expression service, registered on a connection when
// its first statement names one (CJetStatement), so that translated conditions (JetCondition.h)
// can use them: jet_iif, jet_val, jet_int,
// jet_left, jet_mid, jet_right, jet_year, jet_month, jet_day, jet_date, jet_now, jet_dateserial,
// jet_format, and jet_like (Jet's Like, see JetLikePattern.h). Dates are automation dates (REAL
// days since 1899-12-30).
#pragma once

struct sqlite3;

namespace zb::jet {

void RegisterJetFunctions(sqlite3* db);

// Automation date helpers shared by the functions and the translator's date literals.
double AutomationDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The local date and time now as an automation date.
double NowAutomationDate();
void SplitAutomationDate(double date, int& year, int& month, int& day, int& hour, int& minute, int& second);

} // namespace zb::jet
