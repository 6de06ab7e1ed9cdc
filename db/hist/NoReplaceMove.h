// Moves a file to a name that must be free: never over another file, whatever the file system
// offers. A rename that replaces nothing where the file system has one; else a second link, then
// the old name goes; where it has neither (a virtual machine's shared folder refuses links and
// knows no such rename), a copy under the new name, which only a free name takes, held locked
// until it is whole and on the disk, then the old name goes.
#pragma once

#include <string>

// False when `to` is taken (nothing changed); throws std::filesystem::filesystem_error on any
// other failure, with `from` still in place and `to` left as it was.
bool MoveWithoutReplacing(const std::string& from, const std::string& to);
