// A disk of a test's own: a small file system mounted over a folder in a child process of its
// own (a mount namespace of its own), so that the disk is really full where a test fills it and
// the mount goes with the child.
#pragma once

#include <functional>
#include <string>

namespace zbtest {

enum class EOwnDisk {
    Passed,    // the body returned true
    Failed,    // the body returned false, or the child ended otherwise
    NoRight,   // no mount could be made here: the test cannot run
};

// Runs `body` in a child process with a file system of `size` (as tmpfs takes it: "256k",
// "20m") mounted over `folder`.
EOwnDisk RunOnOwnDisk(const std::string& folder, const std::string& size, const std::function<bool()>& body);

// What a test that cannot run says.
std::string NoMountRightText();

} // namespace zbtest
