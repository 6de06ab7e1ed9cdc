// The one-time conversions that bring a profile of an older version, and for version 1.54 the
// saved technical screening conditions of the main database, up to date; and the version record
// of the main database that the loader reads and writes.
#pragma once

#include <string>

class CErrorReporter;
class CProfileStore;
class CZembraxSettings;

class CSettingsMigration {
public:
    CSettingsMigration(CProfileStore& store, std::string strMdbPath, CErrorReporter& reporter);

    // Versions before 1.34 kept nine board backgrounds BordBackCol0..8 as integers: delete them.
    // Values of another kind stay.
    void DeleteOldBordBackCol();

    // The version text of the main database's version record (its first row). False, without a
    // report, when the record cannot be read. A database without the record was made by this
    // program: the record is created with strCurrentVersion.
    bool ReadDbVersion(const std::string& strCurrentVersion, std::string& strVersion);

    // The 1.54 conversion: forgets the column order of the technical screening's result list and
    // rewrites the period columns of every saved technical condition. The rows and the database's
    // version record (set to strNewVersion) change together in one transaction, so a failure
    // leaves every row as it was. False after a report when the database step fails.
    bool Change_Ver154(const std::string& strOldVersion, const std::string& strNewVersion,
                       const CZembraxSettings& settings);

    // Stores the version text in the version record; a locked file is tried again (300 ms, three
    // times). False after a report when it cannot be written, false without a report when the
    // record has no row.
    bool WriteDbVersion(const std::string& strVersion);

    // A period column of version 1.53 ("25") in the form of 1.54 ("251"): the first three
    // characters read as a number n give n * 10 + 1.
    static std::string ConvertTermColumn(const std::string& strOld);

private:
    // Deletes Config / Search3 with a message; false when the profile cannot be changed.
    bool ForgetTechnicalColumnOrder(const std::string& strOldVersion);

    CProfileStore& m_store;
    std::string m_strMdbPath;
    CErrorReporter& m_reporter;
};
