// This machine's record of its own boots: the boot ids under which the program made its marks
// here (CProcessMark), in a small file of the user's outside the program folder, which several
// machines may share: /var/tmp/zembrax-<user id>/boots, a place that survives a restart and
// belongs to this machine's disk alone ($ZEMBRAX_BOOT_RECORD names another file, for tests).
// A mark of this machine's id from another boot is this machine's own from before a restart
// only when the record holds that boot: a machine cloned from this one's disk shares its machine
// id, and may share its host name, but the boots it has had since the copy are written on its own
// disk, not here. Neither a name nor a clock tells the two apart.
//
// The record knows no more than the disk it is on. A copy of a disk taken while the machine ran
// (a virtual machine cloned or snapshotted while it runs, a dd of a live disk) carries in its
// record the boot that was current then. While the copy keeps the original's machine id, a mark
// of that boot is on the copy this machine's own from before a restart, the original's live mark
// too: the copy would start beside the original and take back its running import. Nothing on one
// disk tells them apart: such a copy needs a machine id of its own before the program first
// starts on it (README).
//
// The file holds a line that names it, then one boot id a line, the latest last; it keeps the
// last kMaxBoots boots, and those that a mark still present names as long as a start says so
// (Note), and is replaced whole (a temporary file, flushed, then renamed). A record that is
// missing or unreadable, or that was begun in this boot (it holds no earlier one), cannot tell a
// boot before this one: the program then asks rather than guess.
#pragma once

#include <string>
#include <vector>

class CBootRecord {
public:
    enum class EKnown {
        Yes,       // a boot of this machine
        No,        // not a boot of this machine: another machine's that shares its id
        Unknown,   // the record cannot tell
    };

    // Adds a boot (this machine's current one, before a mark of it is made) unless the record
    // holds it already; false when the record could not be written (a record that stays behind
    // unchanged is then removed where it can be, so that a later start asks rather than
    // mistakes this boot for another machine's). A full record drops its oldest boots but those
    // in `keep` (the boots of marks still present, which the start judges by the record).
    static bool Note(const std::string& strBootId, const std::vector<std::string>& keep = {});
    // Whether strBootId is a boot of this machine, judged during strThisBoot.
    static EKnown Knows(const std::string& strBootId, const std::string& strThisBoot);
    // Where the record is.
    static std::string Path();

private:
    static constexpr size_t kMaxBoots = 100;
    // The boots of the record, oldest first; false when it is missing or unreadable, or its
    // folder is not the user's own.
    static bool Read(std::vector<std::string>& boots);
    static bool Write(const std::vector<std::string>& boots);
    // The record's folder, opened when it is the user's own and closed to others (made when
    // bMake and missing); -1 otherwise.
    static int OpenFolder(bool bMake);
};
