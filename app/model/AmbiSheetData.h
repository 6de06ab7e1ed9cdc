// The values of the general settings sheet without its windows: filled from the settings and
// from the tables of group names, trade-history table names and favourite sites; checked as the
// pages check them; and written back on OK: the tables in one transaction, then the settings,
// then every entry of the sheet to the profile in one batch.
#pragma once

#include "app/model/ZembraxSettings.h"

#include <string>
#include <vector>

class CProfileStore;

class CAmbiSheetData {
public:
    using Colour = CZembraxSettings::Colour;
    enum { kGroups = 20, kPorts = 10, kFavorites = 3, kFavoriteTexts = 5, kThresholds = 8, kRows = 9 };
    enum { RADIO_NO_GROUP = 20 };
    static constexpr int kBuffMin = 512, kBuffMax = 10240;
    static constexpr int kHabaMin = 3, kHabaMax = 15;

    // A colour of the chart page: its button, label, group box and setting.
    struct SChartColour {
        int nId;
        const char* pszLabel;
        const char* pszGroup;
        const char* pszSection;
        const char* pszEntry;
        Colour& (*pGet)(CZembraxSettings&);
    };
    static const std::vector<SChartColour>& ChartColours();

    // ---- board page
    std::string m_strSection[kThresholds];   // "%+.2f", threshold 0 first
    Colour m_crBordBack = 0;
    Colour m_crRow[kRows] = {};              // row r holds BordTextCol(8 - r)
    Colour m_crListTextP = 0x9F00, m_crListTextN = 0xFF;
    int m_nBuff = 0;
    int m_nWPosOpt = 0;
    bool m_bCookie = false, m_bBunkatu = false, m_bBunkatu2 = false;
    int m_nBordItem[3] = {1, 7, 8};
    bool m_bAddPaste = false, m_bCodeSort = false;

    // ---- chart page: the chart settings being edited, and the candle width text
    CZembraxSettings m_chart;
    std::string m_strHaba;

    // ---- group page
    Colour m_crBuy = 0, m_crSell = 0;
    std::string m_strPort[kPorts];
    std::string m_strGroup[kGroups];
    int m_nFirstG = -1;                      // radio: group 0 .. 19, or RADIO_NO_GROUP
    int m_nFirstP = -1;                      // radio: table 0 .. 9
    bool m_bPortDisp = false, m_bNoConfirm = false;

    // ---- favourites: name, address template, Nikkei, TOPIX and JASDAQ codes
    std::string m_strFavorite[kFavorites][kFavoriteTexts];

    // The settings' side of the sheet (the list text colours from the profile).
    void Fill(const CZembraxSettings& settings, const CProfileStore& store);
    // The three tables, each in key order. False with the message to show ("データが空です。\n")
    // when one is empty; a table that cannot be read throws CDaoException for the caller to report.
    bool ReadTables(const std::string& strMdbPath, std::string& strError);

    // The message refusing threshold k when it is not between its neighbours, or "".
    static std::string CheckThreshold(int k, const double values[kThresholds]);
    // "%+.2f" of a threshold text's leading number.
    static std::string FormatThreshold(const std::string& strText);
    // The candle width of a text: its leading number, raised to 3 and lowered to 15.
    static int ClampHaba(const std::string& strText);
    static bool IsBuffInRange(int nBuff) { return nBuff >= kBuffMin && nBuff <= kBuffMax; }

    // OK: the tables first (by key, missing rows inserted, one transaction), then the settings,
    // then the profile in one batch. Nothing of the settings or the profile changes when the
    // tables cannot be written (strError says why).
    bool Commit(const std::string& strMdbPath, CZembraxSettings& settings, CProfileStore& store,
                std::string& strError) const;

private:
    bool WriteTables(const std::string& strMdbPath, std::string& strError) const;
    void ApplyTo(CZembraxSettings& settings) const;
    bool WriteProfile(CProfileStore& store, const CZembraxSettings& settings) const;
};
