// The script screening over a generated market of 4,000 stocks with 300 daily bars each, four
// ticked rows that call the search object's functions and a procedure of a function file (0.1,
// 13 and 53 KB: one function, and about 100 or 400 as users keep them): the walk's time (median
// of the rounds after a warm one), how many texts the engine compiled in the last walk (each
// ticked row's line, whatever the number of stocks; the function file only in the first walk,
// whose code the later ones take) and how many procedures it bound to their names (the file's,
// once). Then the cost of one block per file size: the
// host's run of the row's program (the row's line after the file, compiled and bound once, run
// by handle), the bare engine's run of the same block, and, for comparison, the engine's run of
// the joined text compiled as one block (which declares every procedure of the file again on
// each run) and from its text cache (which also copies, hashes and compares the text: the size
// shows in both). Beside them, when the benchmark was built with Lua 5.4
// (liblua5.4-dev; optional, the figure is left out without it), the anchor: the same walk
// (same table, same bar loads, same search object functions) with the four expressions as Lua
// functions compiled once and called per stock; and the same Lua walk over raw SQLite reads of
// the same rows (the newest bars of each stock read straight into an array, the functions plain
// loops over it): the script screening's goal is its ratio to this one. Under callgrind
// (bench/screen/count-script-instructions.sh) the walks' instructions give the same ratios
// where the machine is busy.
#include "app/model/ZembraxAppCore.h"
#include "bench/LoadAverage.h"
#include "bench/screen/RawRows.h"
#include "bench/series/BenchMarket.h"
#include "board/lists/model/ResultListModel.h"
#include "db/ZembraxDB.h"
#include "db/hist/HistDB.h"
#include "screen/model/RosokuScreen.h"
#include "screen/model/RosokuScript.h"
#include "screen/model/RosokuSearchHost.h"
#include "script/search/SearchBarStore.h"
#include "script/search/SearchScriptHost.h"
#include "script/vbs/Engine.h"

#include "screen/model/ScreenPass.h"

#ifdef ZB_BENCH_LUA
#include <lua.hpp>
#endif

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kBars = 300;
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A function file as users write them: small functions of the search object's price and
// average functions with a few branches, up to about `bytes`; Gap is the one the rows call.
std::string FunctionFile(size_t bytes)
{
    std::string text = "' 乖離率 (%)\nFunction Gap(n)\n"
                       "  Gap = (ZBClose(0) - ZBMAClose(0, n)) / ZBMAClose(0, n) * 100\nEnd Function\n\n";
    for (int i = 1; text.size() < bytes; ++i) {
        const std::string f = "Fn" + std::to_string(i);
        switch (i % 3) {
        case 0:
            text += "' 終値の上昇日数\nFunction " + f + "(n)\n  Dim k, c\n  c = 0\n  For k = 0 To n - 1\n"
                    "    If ZBClose(k) > ZBClose(k + 1) Then c = c + 1\n  Next\n  " + f + " = c\nEnd Function\n\n";
            break;
        case 1:
            text += "' 出来高の比\nFunction " + f + "(a, b)\n  Dim v\n  v = ZBVol(0)\n"
                    "  If ZBMAClose(0, b) = 0 Then\n    " + f + " = 0\n  Else\n    " + f +
                    " = v / 1000 * ZBMAClose(0, a) / ZBMAClose(0, b)\n  End If\nEnd Function\n\n";
            break;
        default:
            text += "' 値幅\nFunction " + f + "(n)\n  " + f + " = Abs(ZBClose(0) - ZBClose(n)) / (ZBClose(n) + 1)\n"
                    "End Function\n\n";
        }
    }
    return text;
}

// Nanoseconds per call of `run`, the median of 7 rounds of `calls` calls.
template <class Run>
double NsPerCall(int calls, Run run)
{
    std::vector<double> rounds;
    for (int r = 0; r < 7; ++r) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i)
            run();
        rounds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

// One row's block on the first stock, in turns: the host's run of the row's program after the
// file, the bare engine's run of the same block, and the bare engine's runs of the joined text
// compiled as one block and from its text cache.
void PrintBlockCost(const std::string& strFuncText)
{
    using EText = CRosokuScript::EText;
    CSearchScriptHost search;
    CHistQuotes2 series;
    if (!search.m_objSearch.InitDBOpen(&series, MarketCode(0), 0, GetAppCore()->GetLastAccessDay(), kBars)) {
        std::printf("no bars for the block cost\n");
        return;
    }
    const std::string strTail = CRosokuScript::Tail(EText::Normal, 1, "Gap(25)");
    auto head = std::make_shared<CVornScript::CProgram>(CRosokuScript::Head(EText::Normal, &strFuncText));
    CVornScript::CProgram program(head, strTail);
    const std::string& text = program.Text();
    CVornScript& host = search.m_script;
    host.CreateScriptEngine(CVornScript::OBJ_SEARCH);
    zb::vbs::CVbsEngine engine;
    engine.AddNamedItem(CVornScript::kItemName, &search.m_objSearch, true);
    const std::shared_ptr<zb::vbs::CBlockCode> block = engine.PrepareAfter(engine.Prepare(head->Text()), strTail);
    const std::shared_ptr<zb::vbs::CBlockCode> joined = engine.Prepare(text);
    if (!block || !joined) {
        std::printf("the row did not compile\n");
        return;
    }
    constexpr int kCalls = 200;
    const double hostNs = NsPerCall(kCalls, [&] { search.m_objSearch.BeginExpression(); host.RunScript0(program); });
    const double blockNs = NsPerCall(kCalls, [&] { search.m_objSearch.BeginExpression(); engine.Run(block); });
    const double joinedNs = NsPerCall(kCalls, [&] { search.m_objSearch.BeginExpression(); engine.Run(joined); });
    const double textNs = NsPerCall(kCalls, [&] { search.m_objSearch.BeginExpression(); engine.Run(text); });
    std::printf("one block of %zu bytes (function file %zu bytes): host's row after the file %.2f us, engine's row "
                "after the file %.2f us (%.2fx, target <= 3x); for comparison the joined text as one block %.2f us, "
                "from the engine's text cache %.2f us; errors: host %d, engine %d\n",
                text.size(), strFuncText.size(), hostNs / 1e3, blockNs / 1e3, hostNs / blockNs, joinedNs / 1e3,
                textNs / 1e3, int(host.m_bScriptError), int(engine.GetError().bError));
    host.ReleaseScript();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kExprs[] = {"Gap(25)", "ZBClose(0) - ZBClose(1)", "ZBMAClose(0, 75)", "ZBVol(0) / 1000"};

// Median time in ms of the walks after a warm one; negative when a walk failed.
template <class Walk>
double MedianWalkMs(Walk walk)
{
    std::vector<double> times;
    for (int r = 0; r <= kRounds; ++r) {
        const auto t1 = Clock::now();
        if (!walk())
            return -1;
        if (r > 0)
            times.push_back(Ms(Clock::now() - t1));
    }
    return Median(times);
}

// The stocks the last walk gave cal1 and cal4.
long long FilledStocks(CDaoDatabase& db)
{
    CJetStatement st = db.Prepare("SELECT count(*) FROM rosoku2 WHERE cal1 IS NOT NULL AND cal4 IS NOT NULL");
    st.Step();
    return st.GetInt64(0);
}

// Median walk time in ms of the script screening with the function file; the stocks that got
// cal1 and cal4, the texts compiled and the procedures bound in a walk.
[[gnu::noinline]] double ScriptWalk(CDaoDatabase& db, const std::string& strFuncText, long long& nFilled, size_t& nCompiles,
                                    size_t& nBinds)
{
    SRosokuSetting s;
    s.bBoard = false;
    for (int i = 0; i < 4; ++i)
        s.calc[size_t(i)] = {kExprs[i], "式" + std::to_string(i + 1), true, {}, 2};
    auto search = CRosokuSearchHost::Make();
    CRosokuScreen screen(search->Host(), search->Object());
    const double ms = MedianWalkMs([&] {
        std::string strError;
        if (screen.Pass(db, s, &strFuncText, nullptr, strError))
            return true;
        std::printf("the walk failed: %s\n", strError.c_str());
        return false;
    });
    nFilled = FilledStocks(db);
    nCompiles = screen.Compiles();
    nBinds = screen.Binds();
    return ms;
}

#ifdef ZB_BENCH_LUA
CVornScript::CMyScriptObject2_* g_pLuaObj = nullptr;

int LuaClose(lua_State* L)
{
    lua_pushnumber(L, g_pLuaObj->ZBClose(int32_t(luaL_checkinteger(L, 1))));
    return 1;
}
int LuaMAClose(lua_State* L)
{
    lua_pushnumber(L, g_pLuaObj->ZBMAClose(int32_t(luaL_checkinteger(L, 1)), int32_t(luaL_checkinteger(L, 2))));
    return 1;
}
int LuaVol(lua_State* L)
{
    lua_pushnumber(L, g_pLuaObj->ZBVol(int32_t(luaL_checkinteger(L, 1))));
    return 1;
}

// A Lua state with the three functions, the function file of about nFileBytes (Gap and
// functions like the file's) and the four rows, each compiled once and kept by reference.
lua_State* NewLuaRows(lua_CFunction close, lua_CFunction maClose, lua_CFunction vol, size_t nFileBytes, int (&rows)[4])
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "ZBClose", close);
    lua_register(L, "ZBMAClose", maClose);
    lua_register(L, "ZBVol", vol);
    std::string file = "function Gap(n) return (ZBClose(0) - ZBMAClose(0, n)) / ZBMAClose(0, n) * 100 end\n";
    for (int i = 1; file.size() < nFileBytes; ++i)
        file += "function Fn" + std::to_string(i) + "(n)\n  local c = 0\n  for k = 0, n - 1 do\n"
                "    if ZBClose(k) > ZBClose(k + 1) then c = c + 1 end\n  end\n  return c\nend\n";
    luaL_dostring(L, file.c_str());
    for (int i = 0; i < 4; ++i) {
        luaL_loadstring(L, ("return " + std::string(kExprs[i])).c_str());
        rows[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    return L;
}

// The newest bar's columns of a stock's row, the change against the older close when there is one.
template <class TBar>
void SetBarValues(std::vector<CJetValue>& values, const TBar& newest, const TBar* older)
{
    if (older) {
        values[0] = CJetValue(newest.close - older->close);
        if (older->close != 0)
            values[1] = CJetValue((newest.close - older->close) / older->close * 100.0);
    }
    values[2] = CJetValue(newest.close);
    values[3] = CJetValue(newest.open);
    values[4] = CJetValue(newest.high);
    values[5] = CJetValue(newest.low);
    values[6] = CJetValue(static_cast<int64_t>(newest.volume));
}

// One Lua walk over the table: `read` loads a stock's bars and sets its bar columns (false: no
// bars, the row stays as it is), then the four rows run, each after `begin`; `why` tells, of a
// row that ran (or failed in Lua), the note of a row without a value, or null for a value.
template <class Read, class Begin, class Why>
bool LuaPass(CDaoDatabase& db, lua_State* L, const int (&rows)[4], Read read, Begin begin, Why why)
{
    CScreenPass pass(db, CRosokuScreen::Layout());
    return pass.Run(EScreenUniverse::All,
                    [&](const SPassStock& stock, std::vector<CJetValue>& values) {
                        if (!read(stock.strCode, values))
                            return;
                        std::string note;
                        for (int n = 0; n < 4; ++n) {
                            begin();
                            lua_rawgeti(L, LUA_REGISTRYINDEX, rows[n]);
                            const bool ran = lua_pcall(L, 0, 1, 0) == LUA_OK;
                            const std::string prefix = std::to_string(n + 1) + ":";
                            if (const char* text = why(ran)) {
                                note += prefix + text + " ";
                            } else {
                                values[size_t(7 + n)] = CJetValue(lua_tonumber(L, -1));
                                note += prefix + " ";
                            }
                            lua_pop(L, 1);
                        }
                        values[11] = CJetValue(note);
                    },
                    nullptr);
}

// The anchor: the same walk over the same table, bars and search object, the rows' values
// computed by Lua functions compiled once (Gap in a Lua function file of the same size).
[[gnu::noinline]] double LuaWalk(CDaoDatabase& db, size_t nFileBytes, long long& nFilled)
{
    CSearchScriptHost search;
    auto& obj = search.m_objSearch;
    g_pLuaObj = &obj;
    int rows[4];
    lua_State* L = NewLuaRows(LuaClose, LuaMAClose, LuaVol, nFileBytes, rows);
    const CDateTime base = GetAppCore()->GetLastAccessDay();
    CHistQuotes2 series;
    const double ms = MedianWalkMs([&] {
        return LuaPass(
            db, L, rows,
            [&](const std::string& strCode, std::vector<CJetValue>& values) {
                if (!obj.InitDBOpen(&series, strCode, 0, base, CRosokuScreen::kBars) || series.m_dqQuote.size() == 0)
                    return false;
                const CQuoteBars& bars = series.m_dqQuote;
                SetBarValues(values, bars[bars.size() - 1], bars.size() >= 2 ? &bars[bars.size() - 2] : nullptr);
                return true;
            },
            [&] { obj.BeginExpression(); },
            [&](bool ran) -> const char* { return ran && !obj.m_bError ? nullptr : obj.m_strError.c_str(); });
    });
    obj.EndSearch();
    lua_close(L);
    nFilled = FilledStocks(db);
    return ms;
}

// The raw side's bars of the current stock, newest first, and its functions over them: what a
// plain program does with the rows it read.
struct SRawBars {
    const std::vector<RawRows::Row>* rows = nullptr;
    bool bad = false;
};
SRawBars g_raw;

const RawRows::Row* RawBar(lua_State* L, lua_Integer k)
{
    if (k < 0 || size_t(k) >= g_raw.rows->size()) {
        g_raw.bad = true;
        return nullptr;
    }
    (void)L;
    return &(*g_raw.rows)[size_t(k)];
}
int RawClose(lua_State* L)
{
    const RawRows::Row* bar = RawBar(L, luaL_checkinteger(L, 1));
    lua_pushnumber(L, bar ? bar->close : 0.0);
    return 1;
}
int RawMAClose(lua_State* L)
{
    const lua_Integer k = luaL_checkinteger(L, 1), n = luaL_checkinteger(L, 2);
    double sum = 0.0;
    if (n < 1 || !RawBar(L, k + n - 1)) {
        g_raw.bad = true;
    } else {
        const std::vector<RawRows::Row>& rows = *g_raw.rows;
        for (lua_Integer m = k; m < k + n; ++m)
            sum += rows[size_t(m)].close;
    }
    lua_pushnumber(L, n < 1 ? 0.0 : sum / double(n));
    return 1;
}
int RawVol(lua_State* L)
{
    const RawRows::Row* bar = RawBar(L, luaL_checkinteger(L, 1));
    lua_pushnumber(L, bar ? double(bar->volume) : 0.0);
    return 1;
}

// The raw anchor: the walk of LuaWalk with each stock's newest bars read straight from SQLite
// (one read-only connection per history file, the statement prepared once; as many bars as the
// search object's first read of a stock takes) and the functions plain loops over them.
[[gnu::noinline]] double RawLuaWalk(CDaoDatabase& db, CHistDB& hist, size_t nFileBytes, long long& nFilled)
{
    RawRows raw(hist);
    int rows[4];
    lua_State* L = NewLuaRows(RawClose, RawMAClose, RawVol, nFileBytes, rows);
    const double upper = CHistDB::QuoteDateBounds(0, GetAppCore()->GetLastAccessDay(), CDateTime(0.0)).m_dUpper;
    const double ms = MedianWalkMs([&] {
        return LuaPass(
            db, L, rows,
            [&](const std::string& strCode, std::vector<CJetValue>& values) {
                if (raw.Read(strCode, upper, 0, CSearchBarStore::kMinRead) == 0)
                    return false;
                g_raw.rows = &raw.Rows();
                SetBarValues(values, raw.Rows()[0], raw.Rows().size() >= 2 ? &raw.Rows()[1] : nullptr);
                return true;
            },
            [] { g_raw.bad = false; }, [](bool ran) { return ran && !g_raw.bad ? nullptr : "data"; });
    });
    lua_close(L);
    nFilled = FilledStocks(db);
    return ms;
}
#endif

} // namespace

// Arguments: --side=script or --side=raw first, when given: only the script screening's walks,
// or only the anchor's (Lua over raw SQLite reads), each line with its time alone, so that each
// side can be timed as a whole process; then the number of stocks (4,000 unless given), then the
// function files' sizes in bytes (100, 13000 and 53000 unless given; one size alone suits a run
// under callgrind).
int main(int argc, char** argv)
{
    std::string side;
    int arg = 1;
    if (argc > 1 && std::strncmp(argv[1], "--side=", 7) == 0)
        side = argv[arg++] + 7;
    if (side != "" && side != "script" && side != "raw") {
        std::fprintf(stderr, "usage: %s [--side=script|--side=raw] [stocks] [function file bytes]...\n", argv[0]);
        return 2;
    }
#ifndef ZB_BENCH_LUA
    if (side == "raw") {
        std::fprintf(stderr, "the anchor needs Lua 5.4: built without liblua5.4-dev\n");
        return 2;
    }
#endif
    const int nStocks = argc > arg ? std::atoi(argv[arg]) : 4000;
    std::vector<size_t> sizes;
    for (int i = arg + 1; i < argc; ++i)
        sizes.push_back(size_t(std::atol(argv[i])));
    if (sizes.empty())
        sizes = {100, 13000, 53000};
    CBenchMarket market;
    if (!market.Fill(nStocks, kBars))
        return 1;

    CResultListModel list;
    const std::vector<SInfoFields> fields = CRosokuScreen::Columns();
    list.Init(int(fields.size()), fields.data(), CRosokuScreen::kTable, 5);
    std::shared_ptr<CDaoDatabase> db = list.m_pDB->GetConnection();
    std::printf("load average %.2f\n", zbbench::LoadAverage());
    for (const size_t bytes : sizes) {
        const std::string strFuncText = FunctionFile(bytes);
#ifdef ZB_BENCH_LUA
        if (side == "raw") {
            long long nRawFilled = 0;
            const double rawLua = RawLuaWalk(*db, market.Hist(), strFuncText.size(), nRawFilled);
            std::printf("anchor, the walk in Lua over raw SQLite reads, %d stocks, function file %zu bytes: %.1f ms "
                        "(median of %d; stocks with cal1 and cal4: %lld)\n",
                        nStocks, strFuncText.size(), rawLua, kRounds, nRawFilled);
            continue;
        }
#endif
        long long nFilled = 0;
        size_t nCompiles = 0, nBinds = 0;
        const double walk = ScriptWalk(*db, strFuncText, nFilled, nCompiles, nBinds);
        if (walk < 0 || !market.Ui().Messages().empty())
            return 1;
        std::printf("script screening, %d stocks x 4 rows, function file %zu bytes: walk %.1f ms (median of %d), "
                    "%.3f ms a stock; texts compiled in a walk: %zu; procedures bound in a walk: %zu; stocks with "
                    "cal1 and cal4: %lld\n",
                    nStocks, strFuncText.size(), walk, kRounds, walk / nStocks, nCompiles, nBinds, nFilled);
        if (side == "script")
            continue;
#ifdef ZB_BENCH_LUA
        long long nLuaFilled = 0;
        const double lua = LuaWalk(*db, strFuncText.size(), nLuaFilled);
        std::printf("  the same walk with the rows in Lua %s over the project's reader and functions: %.1f ms "
                    "(median of %d; stocks with cal1 and cal4: %lld): script screening %.2fx\n",
                    LUA_RELEASE, lua, kRounds, nLuaFilled, walk / lua);
        long long nRawFilled = 0;
        const double rawLua = RawLuaWalk(*db, market.Hist(), strFuncText.size(), nRawFilled);
        std::printf("  anchor, the same walk in Lua over raw SQLite reads of the same rows: %.1f ms (median of %d; "
                    "stocks with cal1 and cal4: %lld): script screening %.2fx [limit 1.3x: %s]\n",
                    rawLua, kRounds, nRawFilled, walk / rawLua, walk / rawLua <= 1.3 ? "met" : "NOT met");
#else
        std::printf("  (anchor in Lua 5.4 left out: built without liblua5.4-dev)\n");
#endif
        PrintBlockCost(strFuncText);
    }
    std::printf("load average %.2f\n", zbbench::LoadAverage());
    SetAppCore(nullptr);
    return 0;
}
