// The translation unit that owns the shared precompiled wx header.
#include <wx/wx.h>
