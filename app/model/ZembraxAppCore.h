// The application's state that code without windows needs: paths, index codes, column
// sizes, the version text, the shared error reporter and the number formats. CZembraxApp
// owns one and forwards to it; headless code reaches it through GetAppCore().
#pragma once

#include "app/model/ZembraxSettings.h"
#include "core/ErrorReporter.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <functional>
#include <string>

class CDaoDatabase;
class CDaoTableDef;
class CDownData;
class CHistDB;
class IHttpStatusWindow;
class IStartCheckView;

class CZembraxAppCore {
public:
    // Works out the paths from the program folder (ProgramFolder()).
    CZembraxAppCore();
    virtual ~CZembraxAppCore();
    CZembraxAppCore(const CZembraxAppCore&) = delete;
    CZembraxAppCore& operator=(const CZembraxAppCore&) = delete;

    // ---- paths
    std::string m_strMarket = "J"; // joined to the product name in file and folder names
    std::string m_strAppDir;   // the program folder, ending with '/'
    std::string m_strMdbPath;  // m_strAppDir + "ZembraxJ.mdb"
    std::string m_strHistDir;  // m_strAppDir + "HistDBJ", no trailing '/'
    // Removes the temporaries that writers killed before their commit left in the program's
    // own folders (the program folder, the chart folders, the settings folder); how many.
    int RemoveStaleTemporaries() const;

    // ---- the market index codes (never split-adjusted; compared exactly)
    std::string m_strIndexCode1 = "NIKKEI_AVE";
    std::string m_strIndexCode2 = "TOPIX";
    std::string m_strIndexCode3 = "JASDAQ";
    std::string m_strNikkeiCode = m_strIndexCode1;
    std::string m_strTopixCode = m_strIndexCode2;
    std::string m_strJasdaqCode = m_strIndexCode3;

    // ---- text sizes of the database columns (characters)
    const int m_nLenCode = 16;
    const int m_nLenName = 64;
    const int m_nLenField = 32;
    const int m_nLenMarket = 32;
    const int m_nLenComposition = 255;
    const int m_nLenGroup = 255;
    const int m_nLenKind = 16;
    const int m_nLenTax = 16;
    const int m_nLenSite = 2;
    const int m_nLenType = 2;
    const int m_nLenFileName = 255;

    // ---- version: the four-part program version and the text the about box shows
    static constexpr const char* kVersionParts = "1,98,25,0";
    std::string m_strVersion;
    // "1,98,25,0" -> "1.98y"; see the .cpp for the rule.
    static std::string MakeVersionText(const std::string& parts);

    // ---- the browser: the program found at start (CWebServices::GetDefaultBrowser) and the
    // stock popup's "new window" option (off at start, toggled by the popup)
    std::string m_strBrowser;
    bool m_bOldIE = false;

    // ---- the folder of the last list export (empty at start)
    std::string m_strExportDir;

    // ---- the reporter every object of the application shares
    CErrorReporter m_errReporter;

    // ---- every profile setting, filled at start by CProfileLoader
    CZembraxSettings m_settings;
    CZembraxSettings& GetSettings() { return m_settings; }

    // ---- number formats: a comma every three digits
    static std::string AddComma(int32_t value);
    static std::string AddComma64(int64_t value);
    static std::string AddCommaU64(uint64_t value);
    // The fraction as "%g" prints it (six significant digits), none when it is 0.
    static std::string AddCommaDbl(double value);
    // The value formatted by fmt ("%.2f", ...), digits of the integer part grouped. The value
    // is first rounded to eight significant digits, or to as many as the format shows.
    static std::string AddCommaFmt(double value, const std::string& fmt);
    // Spaces in front up to width CP932 bytes (a double-byte character counts two).
    static std::string PadLeft(int width, const std::string& text);

    // ==== databases (main database: creation, upgrade, schema helpers, board table, groups) ====
    // Defined in db/ (library zb_db); see db/ZembraxAppCoreDb*.cpp.
    std::string m_strProvider = "Provider=Microsoft.Jet.OLEDB.4.0;"; // kept for callers' connection texts
    CHistDB* m_pHistDB = nullptr;   // the one history database object; start-up creates and deletes it
    bool m_bNewDatabase = false;    // CheckDataBase made a new main database in this run
    std::string m_strGroupName[20]; // group names by notice ("(名称未登録)" when unnamed)
    std::string m_strGroupLabel[20];
    int m_nGroupCount[20] = {};
    // Window-side answers the database operations need; the application shell sets them.
    std::function<bool()> m_fnIsChartOpen;      // a chart document is open
    std::function<void()> m_fnCloseMainWindow;  // ends the program when it has a main window
    std::function<bool()> m_fnMayCloseMainWindow;  // set while a long task runs: false refuses the close
    IStartCheckView* m_pStartCheckView = nullptr;  // shows a long check of the main database at the start

    bool CheckDao();
    bool CheckDataBase();
    void MakeMdb(const std::string& path);      // throws CDaoException
    bool CheckMeigaraList();
    bool AddMdbTable(const std::string& path);
    bool AddMdbTableDrawdata(CDaoDatabase& db, CDaoTableDef& td);
    bool AddMdbTableBunkatu(CDaoDatabase& db, CDaoTableDef& td);
    bool AddMdbTableBord(CDaoDatabase& db, CDaoTableDef& td, bool recreate);
    bool AddMdbTableComposeWord(CDaoDatabase& db, CDaoTableDef& td, bool recreate);
    int IsExistTableDef(CDaoDatabase& db, const std::string& name);     // 1, 0, -1 (reported)
    int IsExistQueryDef(CDaoDatabase& db, const std::string& name);
    int IsExistTableField(CDaoTableDef& td, const std::string& name);
    bool DelMDBTableDef(CDaoDatabase& db, const std::string& name);
    bool DelMDBQueryDef(CDaoDatabase& db, const std::string& name);
    bool AppendQuery(const std::string& name, const std::string& sql);
    int ListupDaoBord(const CDownData* rows);   // the board's 5000 rows; codes written into bord
    void OnDbDell();
    bool DeleteFolder(const std::string& path);
    bool GetGroupInfo();
    CDateTime GetLastAccessDay();               // newest bar of m_strIndexCode2 through m_pHistDB
    CDateTime GetLastUpDate();
    // ==== end of databases ====

    // Downloads the maker's split list at `url` and makes it the content of table bunkatu
    // (CBunkatuStore). `progress` (may be null) shows the download and the storing. False,
    // with the table unchanged, when the download or the store fails. bQuiet (unattended
    // runs): no box and no question; refusals go to the report list only.
    bool DwownLoadBunkatuCsv(const std::string& url, IHttpStatusWindow* progress, bool bQuiet = false);
};

// The application's core; nullptr before one is set.
CZembraxAppCore* GetAppCore();
void SetAppCore(CZembraxAppCore* core);
