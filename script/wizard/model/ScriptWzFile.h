// The back-test wizard's settings file (.swz): every setting, check box and the three signal
// conditions in the little-endian archive, texts in CP932. Reading takes nothing from a file
// that is not sound through and through: values outside their lists or ranges, texts that are
// not CP932, over-long texts or a short file leave the settings as they were. The signals'
// script pieces are made again from the stored selections, never taken from the file.
#pragma once

#include <cstddef>
#include <string>

class CScriptWzData;
class CErrorReporter;

class CScriptWzFile {
public:
    // Longest text of a setting, in CP932 bytes (the body editors hold no more).
    static constexpr size_t kMaxText = 64 * 1024;

    // The file's bytes; false with the reason when a text cannot be stored.
    static bool Store(const CScriptWzData& data, std::string& bytes, std::string& error);
    // Said of an area whose user technique came without its routine: it is loaded cleared.
    static constexpr const char* kUserRoutineMissing =
        "指標%d領域のユーザ定義の処理が設定ファイルにないため、この領域の設定をクリアしました。\n";

    // The settings of a file's bytes into `data`; false with the reason, `data` untouched. What
    // was loaded otherwise than stored goes into `notice` (empty when nothing was).
    static bool Load(const std::string& bytes, CScriptWzData& data, std::string& error,
                     std::string* notice = nullptr);

    // The same on files: a write goes to a temporary name that is renamed over the file.
    // Failures are reported with a box naming func.
    static bool WriteFile(const std::string& path, const CScriptWzData& data, CErrorReporter& reporter,
                          const std::string& func);
    static bool ReadFile(const std::string& path, CScriptWzData& data, CErrorReporter& reporter,
                         const std::string& func, std::string* notice = nullptr);
};
