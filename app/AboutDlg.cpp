/*
 * Builds the about box and its copyable text. ShowModal calls OnInitDialog, which turns the core's
 * data into an SFacts through GatherFacts, lets BuildInfo format it, and keeps the result in
 * m_strInfo. The label and CopyText both read that string, so screen and clipboard tell the same
 * facts. m_strTitle is read while the controls are built, so it has to be set before ShowModal.
 */
#include "app/AboutDlg.h"

#include "app/model/Clipboard.h"
#include "app/model/ZembraxAppCore.h"
#include "core/VornTool.h"
#include "core/VornWmi.h"
#include "platform/Text.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/IconArt.h"
#include "platform/ui/ScreenMetrics.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <deque>
#include <fstream>

namespace {

constexpr int IDC_TITLE = 2602;
constexpr int IDC_INFO = 2152;
constexpr int IDC_COPY_INFO = 1617;
const char* const kCaption = "Zembraxのﾊﾞｰｼﾞｮﾝ情報";
constexpr uint64_t kMB = 1024 * 1024;

std::string Comma(uint64_t n) { return CZembraxAppCore::AddCommaU64(n); }

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s); }

// "\r\n" as one line break on the screen.
wxString ForScreen(const std::string& strText)
{
    wxString text = FromUtf8(strText);
    text.Replace("\r\n", "\n");
    return text;
}

} // namespace

CAboutDlg::CAboutDlg(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, FromUtf8(kCaption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
}

// The controls are built here and not in the constructor, so that a title set in between is shown.
// Call it once per object: every call adds a new set of controls.
int CAboutDlg::ShowModal()
{
    OnInitDialog();
    return wxDialog::ShowModal();
}

std::optional<std::string> CAboutDlg::ReadDbVersion(const std::string& strPath)
{
    // The header of a SQLite file: its magic text, and at offset 96 the version number of
    // the library that wrote it last (3040001 for 3.40.1), big-endian.
    std::ifstream file(strPath, std::ios::binary);
    // A file that cannot be opened or is shorter than 100 bytes fails this read and gives nullopt.
    unsigned char header[100] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    // The length 16 is passed explicitly because the magic ends in a NUL byte; built from the bare
    // literal, the string would have 15 characters and never match.
    if (std::string(reinterpret_cast<char*>(header), 16) != std::string("SQLite format 3\0", 16))
        return std::nullopt;
    // Each byte is widened before its shift, since a byte of 0x80 or more moved 24 bits would
    // overflow an int. Bytes 00 2E 63 01 give 3040001.
    const uint32_t n = (uint32_t{header[96]} << 24) | (uint32_t{header[97]} << 16) |
                       (uint32_t{header[98]} << 8) | uint32_t{header[99]};
    // For 3040001: 3040001 / 1000000 = 3, 3040 % 1000 = 40 and 3040001 % 1000 = 1.
    return zb::Sprintf("SQLite %u.%u.%u", n / 1000000, n / 1000 % 1000, n % 1000);
}

CAboutDlg::SFacts CAboutDlg::GatherFacts(CZembraxAppCore& core)
{
    SFacts facts;
    facts.strAppDir = core.m_strAppDir;
    facts.strDbVersion = ReadDbVersion(core.m_strMdbPath);
    if (!facts.strDbVersion)
        core.m_errReporter.Report(ZB_HERE, "CAboutDlg::OnInitDialog",
                                  "データベースを開けません: " + core.m_strMdbPath, true);
    struct stat st {};
    // The size is no optional: when stat fails it stays 0 and the text shows 0KB.
    if (::stat(core.m_strMdbPath.c_str(), &st) == 0)
        facts.nDbFileSize = static_cast<uint64_t>(st.st_size);
    struct statvfs fs {};
    if (::statvfs(core.m_strAppDir.c_str(), &fs) == 0) {
        // statvfs counts blocks in units of f_frsize, not f_bsize. The product is taken in 64 bits
        // so that large disks do not overflow.
        facts.nDiskTotal = uint64_t{fs.f_blocks} * fs.f_frsize;
        // f_bavail leaves out blocks reserved for root, so this is the space an ordinary user can
        // still fill.
        facts.nDiskFree = uint64_t{fs.f_bavail} * fs.f_frsize;
    }

    CVornTool tool(&core.m_errReporter);
    std::string strEdge;
    // Without an Edge version the label keeps its default from SFacts, and the version comes from
    // GetIEVersion; its short form is not used.
    if (tool.GetEdgeVersion(strEdge)) {
        facts.strBrowserLabel = "Edge";
        facts.strBrowserVersion = strEdge;
    } else {
        std::string strShort;
        tool.GetIEVersion(facts.strBrowserVersion, strShort);
    }
    tool.GetOSVersion2(facts.strOsName, facts.strOsVersion);
    std::string strShortVersion;
    tool.GetMDACVersion(facts.strDataAccessVersion, strShortVersion);

    CVornWmi wmi(&core.m_errReporter);
    if (wmi.Init()) {
        std::deque<std::string> values;
        if (wmi.GetWbemData2("Win32_Processor", "Name", values))
            facts.cpus.assign(values.begin(), values.end());
        // The deque is shared by both queries; emptying it keeps a processor name from being read
        // as the memory size.
        values.clear();
        // The value arrives as decimal text in bytes and needs 64 bits: 16 GB is 17179869184.
        if (wmi.GetWbemData2("Win32_ComputerSystem", "TotalPhysicalMemory", values) && !values.empty())
            facts.nMemory = std::strtoull(values.front().c_str(), nullptr, 10);
    }

    facts.szPrimary = wxDisplay(0u).GetGeometry().GetSize();
    facts.szVirtual = CScreenMetrics::VirtualScreen().GetSize();
    facts.dtLastAccess = core.GetLastAccessDay();
    facts.dtLastUpdate = core.GetLastUpDate();
    facts.dtNow = CDateTime::Now();
    return facts;
}

// Works from the facts alone, without reading the machine, so a hand-filled SFacts gives a
// predictable text. Each line after the first brings its own leading "\r\n", so the text has no
// trailing break.
std::string CAboutDlg::BuildInfo(const SFacts& f)
{
    std::string s = "Path：" + f.strAppDir;
    if (f.strDbVersion)
        s += "\r\nDBFile ver：" + *f.strDbVersion;
    // Integer division rounds down here and in the MB lines: 1536 bytes show as 1KB.
    s += "\r\nFileSize：" + Comma(f.nDbFileSize / 1024) + "KB";
    if (f.nDiskTotal && f.nDiskFree) {
        s += "\r\n全容量：" + Comma(*f.nDiskTotal / kMB) + "MB";
        s += "\r\n空容量：" + Comma(*f.nDiskFree / kMB) + "MB";
    }
    std::string strBrowser = f.strBrowserVersion;
    // Drops every "Edg/" so that only the number is left: "Edg/120.0.1" becomes "120.0.1". Each
    // pass shortens the string, so the loop ends.
    for (size_t pos; (pos = strBrowser.find("Edg/")) != std::string::npos;)
        strBrowser.erase(pos, 4);
    s += "\r\n" + f.strBrowserLabel + " Ver：" + strBrowser;
    s += "\r\nOS : " + f.strOsName + "\r\nOS ver：" + f.strOsVersion;
    for (const std::string& strCpu : f.cpus)
        s += "\r\nCPU：" + strCpu;
    if (f.nMemory)
        s += "\r\n物理メモリ：" + Comma(*f.nMemory / kMB) + "MB";
    s += "\r\nSQLite ver：" + f.strDataAccessVersion;
    s += zb::Sprintf("\r\nプライマリ画面サイズ：%d x %d", f.szPrimary.GetWidth(), f.szPrimary.GetHeight());
    s += zb::Sprintf("\r\n仮想画面サイズ：%d x %d", f.szVirtual.GetWidth(), f.szVirtual.GetHeight());
    // A day number of 0 is the SFacts default and stands for no date; the line is then left out.
    if (f.dtLastAccess.IsValid() && f.dtLastAccess.GetDate() > 0)
        s += "\r\n直近データの日付：" + f.dtLastAccess.Format("%Y/%m/%d");
    if (f.dtLastUpdate.IsValid() && f.dtLastUpdate.GetDate() > 0)
        s += "\r\n直近データ収集日：" + f.dtLastUpdate.Format("%Y/%m/%d %H:%M");
    s += "\r\n現在の日時：" + f.dtNow.Format("%Y/%m/%d %H:%M");
    return s;
}

bool CAboutDlg::OnInitDialog()
{
    // Without a core the information text stays as it was, empty on a new dialog, and the box
    // still opens.
    if (CZembraxAppCore* pCore = GetAppCore())
        m_strInfo = BuildInfo(GatherFacts(*pCore));

    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    pTop->Add(new wxStaticBitmap(this, wxID_ANY, CIconArt::Picture(CIconArt::ICON_PROGRAM)), 0,
              wxALL, 8);
    auto* pTitle = new wxStaticText(this, IDC_TITLE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL);
    // SetLabelText escapes '&', which a label given to the constructor would treat as a mnemonic
    // mark; the information text below may hold one in its path.
    pTitle->SetLabelText(FromUtf8(m_strTitle));
    pTop->Add(pTitle, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);

    auto* pInfo = new wxStaticText(this, IDC_INFO, wxEmptyString);
    pInfo->SetLabelText(ForScreen(m_strInfo));
    // Dialog units scale with the dialog's font, so this relies on the font set in the
    // constructor.
    pInfo->SetMinSize(ConvertDialogToPixels(wxSize(148, 168)));

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pCopy = new wxButton(this, IDC_COPY_INFO, FromUtf8("クリップボードにコピー"));
    pCopy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopyInfo(); });
    // wxID_OK needs no handler: wxDialog itself ends the modal loop on it.
    auto* pOk = new wxButton(this, wxID_OK, "OK");
    pOk->SetDefault();
    pButtons->Add(pCopy, 0, wxALL, 4);
    pButtons->AddStretchSpacer();
    pButtons->Add(pOk, 0, wxALL, 4);

    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(pTop, 0, wxEXPAND);
    pMain->Add(pInfo, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    pMain->Add(pButtons, 0, wxEXPAND | wxALL, 4);
    // Runs before the sizer's fit, so that control sizes set here count in it; centring follows
    // because it needs the final size.
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    SetTitle(FromUtf8(kCaption));
    CentreOnParent();
    pOk->SetFocus();
    return true;
}

// Uses m_strInfo with its "\r\n" breaks, not the screen form. Before OnInitDialog has run, only
// the version line has content.
std::string CAboutDlg::CopyText() const
{
    const CZembraxAppCore* pCore = GetAppCore();
    return "Zembrax ver:" + (pCore ? pCore->m_strVersion : std::string()) + "\r\n" + m_strInfo;
}

void CAboutDlg::OnCopyInfo()
{
    CAppClipboard::ToClip(CopyText());
}
