// A program folder with a profile file and a small main database for the settings tests.
#pragma once

#include "app/model/ProfileLoader.h"
#include "app/model/SettingsMigration.h"
#include "app/model/ZembraxSettings.h"
#include "core/ErrorReporter.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zbtest {

struct SGoldenEntry {
    std::string section, entry, kind, value;
    std::string Key() const { return section + "/" + entry; }
};

// Every default entry of an empty profile, as fixtures/profile_defaults.txt lists it.
inline std::vector<SGoldenEntry> GoldenDefaults()
{
    std::ifstream in(std::string(ZB_SOURCE_DIR) + "/tests/app/model/fixtures/profile_defaults.txt");
    std::vector<SGoldenEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, '\t'))
            f.push_back(part);
        f.resize(4);
        out.push_back({f[0], f[1], f[2], f[3]});
    }
    return out;
}

// The profile store writes every change through to the disk; tests keep their profile on a
// memory file system when there is one.
class CProfileDir {
public:
    CProfileDir()
    {
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/zbprofile-XXXXXX"
                                                                         : "/tmp/zbprofile-XXXXXX";
        m_path = mkdtemp(pattern.data());
    }
    ~CProfileDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    CProfileDir(const CProfileDir&) = delete;
    CProfileDir& operator=(const CProfileDir&) = delete;
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

class CSettingsFixture {
public:
    static constexpr const char* kVersion = "1.98y";

    CSettingsFixture() : m_strProfile(m_profileDir.File("Zembrax.ini")), m_strMdb(m_dir.File("ZembraxJ.mdb")) {}

    // A main database with the tables the settings touch; the version record holds strVersion.
    void MakeDb(const std::string& strVersion)
    {
        CDaoDatabase db;
        db.Create(m_strMdb);
        db.Execute("CREATE TABLE infomation (Version VARCHAR(50))");
        db.Execute("INSERT INTO infomation (Version) VALUES (?)", {CJetValue(strVersion)});
        std::string sql = "CREATE TABLE ScrCnd (type SMALLINT NOT NULL DEFAULT 1,"
                          " name VARCHAR(50) NOT NULL COLLATE NOCASE, sorce SMALLINT NOT NULL DEFAULT 0";
        for (int i = 1; i <= 45; ++i)
            sql += ", cnd" + std::to_string(i) + (i <= 2 ? " LONGTEXT" : i == 3 ? " VARCHAR(30)" : " VARCHAR(10)");
        db.Execute(sql + ")");
        db.Execute("CREATE TABLE bunkatu (code VARCHAR(16) NOT NULL COLLATE NOCASE, \"date\" DATETIME NOT NULL,"
                   " ratio1 DOUBLE NOT NULL, ratio2 DOUBLE NOT NULL)");
        db.Execute("CREATE UNIQUE INDEX bunkatu_i ON bunkatu (code, \"date\")");
        db.Execute("CREATE TABLE UserFavorite (\"no\" SMALLINT NOT NULL, name VARCHAR(50), address VARCHAR(255),"
                   " nikkei VARCHAR(16), topix VARCHAR(16), jasdaq VARCHAR(16))");
    }

    std::string DbVersion()
    {
        CDaoDatabase db;
        db.Open(m_strMdb);
        return db.QueryValue("SELECT Version FROM infomation").AsString();
    }

    // One start: a fresh store on the profile file, the loader and its status.
    int Load(bool bNewDatabase = false)
    {
        CProfileStore store(m_strProfile);
        CSettingsMigration migration(store, m_strMdb, m_reporter);
        CProfileLoader loader(store, m_settings, migration, {kVersion, m_dir.Path(), m_strMdb, bNewDatabase});
        m_settings = CZembraxSettings();
        return loader.LoadProfile();
    }

    CProfileStore& Store()
    {
        if (!m_pStore)
            m_pStore = std::make_unique<CProfileStore>(m_strProfile);
        return *m_pStore;
    }

    CTempDir m_dir{true};
    CProfileDir m_profileDir;
    CScriptedUserServices m_user;
    CErrorReporter m_reporter;
    std::string m_strProfile;
    std::string m_strMdb;
    CZembraxSettings m_settings;
    std::unique_ptr<CProfileStore> m_pStore;
};

} // namespace zbtest
