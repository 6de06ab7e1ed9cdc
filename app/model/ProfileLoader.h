// The start-up loader of the settings record. It reads every entry in a fixed order, gives an
// absent entry its default and writes that default back at once, carries values of older entries
// over into their newer keys, runs the one-time migrations and records the program version in the
// profile and in the main database.
#pragma once

#include <string>

#include "app/model/ZembraxSettings.h"

class CProfileStore;
class CSettingsMigration;

// What the application object lends the loader.
struct SProfileLoadContext {
    std::string strVersion;     // the program's version text, e.g. "1.98y"
    std::string strAppDir;      // the program folder, ending in '/'
    std::string strMdbPath;     // the main database file
    bool bNewDatabase = false;  // the main database was created during this start
};

class CProfileLoader {
public:
    // Start statuses returned by LoadProfile.
    enum {
        LOAD_FIRST_START = 0,       // empty first-start group and a database created now
        LOAD_NORMAL = 1,
        LOAD_DB_VERSION_FAILED = -30,
        LOAD_MIGRATION_FAILED = -999,
    };

    CProfileLoader(CProfileStore& store, CZembraxSettings& settings, CSettingsMigration& migration,
                   SProfileLoadContext context);

    int LoadProfile();

    // Read-with-default: an absent entry (or a stored -1) gives the default, which is written back
    // at once; a present entry adds one to *pFound when pFound is given.
    int ReadProfileInt(int* pFound, const char* section, const char* entry, int nDefault);
    // The same for texts: an empty text counts as absent.
    std::string ReadProfileString(int* pFound, const char* section, const char* entry,
                                  const std::string& strDefault);

private:
    int LoadAll();
    void WriteIfChanged(const char* section, const char* entry, const std::string& strValue);
    unsigned ReadColour(int* pFound, const char* section, const char* entry, unsigned crDefault);
    double ReadDecimal(int* pFound, const char* section, const char* entry, const char* defaultText);

    int ReadFirstStartGroup();
    void ReadEarlyConfig();
    void VersionStep();
    void ReadChartElements();
    void ReadMovingAverage(const char* section, CZembraxSettings::SMovingAverage& ma);
    void ReadTwoLineIndicator(const char* section, CZembraxSettings::STwoLineIndicator& ind);
    void ReadStochastics();
    void ReadFrameAndPanes();
    void ReadVrAndDmi();
    void ReadLateEntries();
    void ReadScales();
    void ReadScale(const char* section, CZembraxSettings::SScale& scale, const char* const defaults[9]);
    void ReadFinalEntries();

    // Commits the profile side of the migrations together with the new version text.
    void CommitVersion();

    CProfileStore& m_store;
    CZembraxSettings& m_settings;
    CSettingsMigration& m_migration;
    SProfileLoadContext m_context;
    std::string m_strStoredVersion;  // first four characters of Info / Ver. before this start (this version's
                                     // when the profile states none)
    double m_dStoredVersion = 0.0;
    bool m_bShiftOpt1 = false;       // the 1.52 option-pane shift ran and awaits its write
};
