/*
 * Records what the engine tells its owner and its windows, in call order, so that a test can
 * compare it after the run. The records grow until a test clears them.
 */
#pragma once
// Test doubles of the download engine's owner and status windows, and the engine settings
// with short waits for tests.

#include "core/ParamHttp.h"
#include "core/VornHttp.h"
#include "core/VornHttpSettings.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zbtest {

class CRecordingStatusWindow : public IHttpStatusWindow {
public:
    void SetWindowText(const std::string& text) override { m_texts.push_back(text); }
    bool Saw(const std::string& part) const
    {
        return std::any_of(m_texts.begin(), m_texts.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }
    std::vector<std::string> m_texts;
};

struct CDelivery {
    int workNum = 0;
    std::string body;
    std::string conType;
    std::string file;
    int status = 0;
    uint32_t loaded = 0;
};

class CScriptedOwner : public IBrowseOwner {
public:
    int OnBrowseSuccess(CParamHttp* param) override
    {
        // The delivery is stored before m_answer runs, so a callback that changes the request does
        // not change the record. Without a callback the owner answers 0.
        m_deliveries.push_back({param->workNum, param->m_downBuff, param->m_strConType, param->m_strFile,
                                param->m_nStatusCode, param->m_loadedSize});
        return m_answer ? m_answer(*param) : 0;
    }
    std::function<int(CParamHttp&)> m_answer;
    std::vector<CDelivery> m_deliveries;
};

// Shortens the engine's waits for the life of the object.
class CShortWaits {
public:
    // The copy is taken in the initialiser, before the body below overwrites the process-wide
    // settings.
    CShortWaits() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings& s = CVornHttpSettings::Current();
        s.nResetPauseMs = s.nSendFailPauseMs = s.nStatus500PauseMs = s.nGzipPauseMs = 20;
        s.nStallStopWaitMs = 3000;
        s.nAbortGraceSec = 2;
        s.nAbortStopWaitMs = 3000;
    }
    // Puts the whole settings object back, so a test may also change fields that the constructor
    // leaves alone, such as the body limit.
    ~CShortWaits() { CVornHttpSettings::Current() = m_saved; }

private:
    CVornHttpSettings m_saved;
};

}  // namespace zbtest
