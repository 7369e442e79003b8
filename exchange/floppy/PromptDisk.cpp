/*
 * Asks for a disk and tests the drive in a loop, until one disk passes every check or the person
 * answers anything but Yes. The order is drive state, free space, then the test file and optional
 * wipe for an unload, or the control file for a load. A failed check goes back to the question, so
 * a changed disk is tested from the start.
 */
#include "exchange/floppy/PromptDisk.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/helpers/FileList.h"
#include "core/messages/CodedMessage.h"
#include "platform/files/DiskState.h"
#include "platform/files/DriveSpace.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// A drive without a disk, as the free-space query reported it.
bool NotReady(int error) { return error == ENOENT || error == ENXIO || error == ENODEV || error == ENOMEDIUM; }

}  // namespace

std::int64_t PromptDisk(const DiskPrompt& prompt, int disk) {
    const char letter = prompt.Set.Letter();
    // A drive that does not read is named as such, on an unload too: no write protection is
    // known from it.
    const std::string readError = "(" + std::string(1, letter) + ":)" + Gb("读盘失败,软盘错误,请换软盘");
    char question[64];
    // The question is itself the format string: a caller's own text must hold no conversion but
    // the one "%d", and snprintf cuts it at 63 bytes.
    std::snprintf(question, sizeof question, prompt.Question.empty() ? Gb("请将(%d)号盘插入驱动器").c_str() : prompt.Question.c_str(),
                  disk);
    for (;;) {
        if (prompt.Say(kMessageYesNo, question) != kAnswerYes) return -1;
        switch (files::FloppyDiskState(letter)) {
            case files::DiskState::NotReady:
                prompt.Say(kMessageError, Gb("软盘没有装好,请重新安装"));
                continue;
            case files::DiskState::Unreadable:
                prompt.Say(kMessageError, readError);
                continue;
            case files::DiskState::Ready:
                break;
        }
        // The disk can be taken out after the state check, so an error here is again sorted into
        // no disk or a failed read.
        files::DriveSpace space = files::DriveFreeBytes(letter);
        if (space.error != 0) {
            prompt.Say(kMessageError, NotReady(space.error) ? Gb("软盘没有装好,请重新安装") : readError);
            continue;
        }
        if (prompt.Unload) {
            const std::string probe = std::string(1, letter) + ":\\$$$.$$$";
            // Probed before the wipe, so a write-protected disk is refused with no delete tried.
            if (const int error = files::ProbeWritable(probe.c_str()); error != 0) {
                const bool writeProtected = error == EROFS || error == EACCES || error == EPERM;
                // Any other failure is the disk's or the drive's, never known to be an unformatted disk.
                prompt.Say(kMessageError, writeProtected ? Gb("软盘写保护,请换软盘")
                                                         : "(" + probe + ")" + Gb("打不开,软盘读写错误,请换软盘"));
                continue;
            }
            if (prompt.Wipe) {
                DeleteFiles("*.*", prompt.Set.Root());
                // The first figure still counted the deleted files as used space; UnloadToFloppies
                // plans its cuts from the returned one: 5000 free less 2048 kept leaves 2952.
                space = files::DriveFreeBytes(letter);
                if (space.error != 0 || space.freeBytes < kFloppyMinimumWiped) {
                    prompt.Say(kMessageError, Gb("软盘满,请换软盘"));
                    continue;
                }
            }
        } else if (prompt.ControlFile && !files::FileExists(prompt.Set.ControlFilePath(disk))) {
            prompt.Say(kMessageError, Gb(disk == 1 ? "软盘内容不对,不能装入" : "盘号错,请换软盘"));
            continue;
        }
        return space.freeBytes;
    }
}

}  // namespace qv
