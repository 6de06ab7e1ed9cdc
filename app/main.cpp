// Entry point of the Zembrax program.
#include <wx/wx.h>

#include <clocale>

class CZembraxApp : public wxApp {
public:
    bool OnInit() override
    {
        std::setlocale(LC_ALL, "C.UTF-8");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Zembrax");
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(CZembraxApp);
