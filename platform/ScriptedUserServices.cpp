/*
 * Stands in for a user: message, question, status, progress and busy calls are appended to one
 * list that can be read back, and questions are answered from a queue filled beforehand. One mutex
 * guards the script and the records, so another thread may watch. Add and NextAnswer take no lock
 * themselves and rely on the caller to hold it, while the answer delay and the pump run with the
 * mutex free.
 */
#include "platform/ScriptedUserServices.h"

#include <chrono>
#include <thread>

CScriptedUserServices::CScriptedUserServices(bool install) : m_bInstalled(install)
{
    if (install)
        m_pPrevious = SetUserServices(this);
}

// Puts back the pointer saved at installation, so nested instances must end in the reverse order
// of their creation; otherwise one already destroyed would be reinstated.
CScriptedUserServices::~CScriptedUserServices()
{
    if (m_bInstalled)
        SetUserServices(m_pPrevious);
}

void CScriptedUserServices::QueueAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

void CScriptedUserServices::SetAnswerDelay(int nMs)
{
    std::lock_guard lock(m_mutex);
    m_nAnswerDelayMs = nMs;
}

// Must be called before m_mutex is taken, since that mutex is not recursive. Sleeping on a copy of
// the delay lets other threads queue answers and read the records meanwhile.
void CScriptedUserServices::WaitToAnswer() const
{
    int nMs = 0;
    {
        std::lock_guard lock(m_mutex);
        nMs = m_nAnswerDelayMs;
    }
    if (nMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
}

int CScriptedUserServices::NextAnswer(int fallback)
{
    if (m_answers.empty())
        return fallback;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void CScriptedUserServices::Add(Entry e) { m_entries.push_back(std::move(e)); }

int CScriptedUserServices::MessageBox(const std::string& text, const std::string& caption, int style)
{
    WaitToAnswer();
    std::lock_guard lock(m_mutex);
    Add({"message", text, caption, style});
    return NextAnswer(MessageBoxDefault(style));
}

int CScriptedUserServices::AskButtons(const std::string& text, const std::string& caption,
                                      const std::vector<std::string>& buttons)
{
    WaitToAnswer();
    std::lock_guard lock(m_mutex);
    Add({"ask", text, caption, static_cast<int>(buttons.size())});
    // With no buttons the fallback is -1, because 0 would name one; a queued answer is returned
    // without a range check.
    return NextAnswer(buttons.empty() ? -1 : 0);
}

void CScriptedUserServices::SetStatusText(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_strStatus = text;
    Add({"status", text, "", 0});
}

void CScriptedUserServices::SetProgress(const std::string& text, long long done, long long total)
{
    std::lock_guard lock(m_mutex);
    Add({"progress", text + " " + std::to_string(done) + "/" + std::to_string(total), "", 0});
}

void CScriptedUserServices::SetPump(std::function<void()> pump)
{
    std::lock_guard lock(m_mutex);
    m_pump = std::move(pump);
}

void CScriptedUserServices::PumpEvents()
{
    std::function<void()> pump;
    {
        std::lock_guard lock(m_mutex);
        ++m_nPumps;
        // The copy keeps the function alive even if SetPump replaces it while it runs.
        pump = m_pump;
    }
    // Outside the lock: the events it runs may ask or tell the user.
    if (pump)
        pump();
}

void CScriptedUserServices::BeginBusy()
{
    std::lock_guard lock(m_mutex);
    ++m_nBusy;
    Add({"busy", "", "", m_nBusy});
}

void CScriptedUserServices::EndBusy()
{
    std::lock_guard lock(m_mutex);
    if (m_nBusy > 0)
        --m_nBusy;
    Add({"idle", "", "", m_nBusy});
}

std::vector<CScriptedUserServices::Entry> CScriptedUserServices::Entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> CScriptedUserServices::Messages() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    for (const Entry& e : m_entries)
        if (e.kind == "message" || e.kind == "ask")
            texts.push_back(e.text);
    return texts;
}

std::string CScriptedUserServices::LastStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_strStatus;
}

int CScriptedUserServices::PumpCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nPumps;
}

int CScriptedUserServices::BusyDepth() const
{
    std::lock_guard lock(m_mutex);
    return m_nBusy;
}

void CScriptedUserServices::Clear()
{
    // The busy depth, delay and pump stay, so a BeginBusy still open pairs with its later EndBusy.
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_answers.clear();
    m_strStatus.clear();
    m_nPumps = 0;
}
