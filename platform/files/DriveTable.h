#pragma once
// The machine root and its drives. Every drive letter is a folder under the machine root
// ($QV_MACHINE, default ~/.local/share/qv) unless drives.ini in the machine root maps it:
//
//   program=D                 the program's drive (default C)
//   D=fixed:/srv/data         a fixed disk
//   A=removable:/media/usb0   a floppy or other removable disk
//   N=remote:/mnt/share       a network drive
//   E=cdrom:/media/cdrom
//   \\SERVER\SHARE=/mnt/share a UNC share; unmapped shares are "not connected"
//
// A drive whose host folder does not exist is absent, whatever drives.ini says. A drives.ini
// that is there but does not read leaves every drive absent (Unread), never a local folder.
// Unmapped letters are fixed drives at <root>/<letter>; A and B are removable.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv::files {

enum class DriveKind { Absent, Fixed, Removable, Remote, CdRom };

class DriveTable {
public:
    // The table of this process, read on first use.
    static DriveTable& Instance();

    // Reads $QV_MACHINE and drives.ini again (tests switch machine roots with this).
    void Reload();

    const std::filesystem::path& MachineRoot() const { return root_; }
    std::filesystem::path IniPath() const { return root_ / "drives.ini"; }
    // drives.ini is there but did not read at the last Reload: no drive is present.
    bool Unread() const { return unread_; }
    char ProgramDrive() const { return programDrive_; }

    // Kind of drive `letter` (either case); Absent when its host folder does not exist.
    [[nodiscard]] DriveKind Kind(char letter) const;
    // Host folder of a drive letter, whether or not it exists; nullopt for a non-letter.
    [[nodiscard]] std::optional<std::filesystem::path> DriveFolder(char letter) const;
    // Host folder of a UNC share ("\\SERVER\SHARE", case-insensitive); nullopt when unmapped.
    [[nodiscard]] std::optional<std::filesystem::path> ShareFolder(std::string_view unc) const;
    // On a machine that has never run one of the programs: makes the machine root and the
    // program's drive folder when either is missing, and returns true. The drive is made only
    // where drives.ini leaves it under the root: a mapped folder that is missing is a disk that
    // is not there. An existing drive is left as it is (false).
    [[nodiscard]] bool CreateProgramDrive();
    // Letters of the drives present, in order ("ACD").
    [[nodiscard]] std::string PresentDrives() const;
    // The mapped UNC shares ("\\SERVER\SHARE" upper case -> folder), for turning host paths
    // back into Windows paths.
    const std::map<std::string, std::filesystem::path>& Shares() const { return shares_; }

private:
    DriveTable();
    struct Mapping {
        DriveKind kind;
        std::filesystem::path folder;
    };
    std::filesystem::path root_;
    char programDrive_ = 'C';
    bool unread_ = false;
    std::map<char, Mapping> drives_;               // upper-case letter -> mapping from drives.ini
    std::map<std::string, std::filesystem::path> shares_;  // upper-case "\\SERVER\SHARE" -> folder
};

}  // namespace qv::files
