// Entry point of the Zembrax program: the application object runs the start-up.
#include "app/ZembraxApp.h"

wxIMPLEMENT_APP(CZembraxApp);
