# Third-party libraries, each offered as one imported target.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)
find_package(Iconv REQUIRED)

# wxWidgets: wx_base for code without windows (wxFileConfig, wxString), wx_gui for windows.
find_package(wxWidgets REQUIRED COMPONENTS base)
add_library(wx_base INTERFACE)
target_include_directories(wx_base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx_base INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx_base INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx_base INTERFACE ${wxWidgets_LIBRARIES})

unset(wxWidgets_LIBRARIES)
find_package(wxWidgets REQUIRED COMPONENTS webview html aui adv core base net xml)
add_library(wx_gui INTERFACE)
target_include_directories(wx_gui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx_gui INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx_gui INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx_gui INTERFACE ${wxWidgets_LIBRARIES})

# Debian builds cpp-httplib as a shared library; its pkg-config file gives the library and
# the feature defines that the header must be compiled with.
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(cpp_httplib INTERFACE)
target_link_libraries(cpp_httplib INTERFACE PkgConfig::CPPHTTPLIB Threads::Threads)

# Regular expressions of the script engine: RE2 (linear-time matching) and PCRE2 (for the
# patterns RE2 cannot take, run with bounds on backtracking).
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
add_library(regex_libs INTERFACE)
target_link_libraries(regex_libs INTERFACE PkgConfig::RE2 PkgConfig::PCRE2)

# GTK 3, which the wx windows sit on, with its cairo and GDK, and the X library under it: what wx
# offers no call for (the stacking of windows as the window manager has it, among others) goes to
# them through their own headers.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0 gtk+-unix-print-3.0 x11)
add_library(gtk3 INTERFACE)
target_link_libraries(gtk3 INTERFACE PkgConfig::GTK3)

# WebKitGTK, the engine wx's web view is built on (webkit2gtk-4.0 here): what wx offers no call
# for (switching a page's scripts off) goes to it through its own headers.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
add_library(webkit INTERFACE)
target_link_libraries(webkit INTERFACE PkgConfig::WEBKIT)
