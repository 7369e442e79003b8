#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/OutsideName.h"

namespace qv::files {
namespace {

struct NameCase {
    std::string name;
    bool safe;
};

TEST(OutsideName, AcceptsOnlyBare83NamesOfTheSystemsCharacters) {
    const std::string zhong = "\xD6\xD0";  // 中
    const std::string wen = "\xCE\xC4";    // 文
    for (const NameCase& c : std::vector<NameCase>{
             // what the system writes
             {"CONFIG.QVF", true},
             {"a", true},
             {"12345678.123", true},
             {"X.$$$", true},
             {"MFIL.001", true},
             {"$%'-_@~`.!()", true},
             {"{}^#&", true},
             {zhong + wen + ".TXT", true},
             {zhong + wen + zhong + wen + "." + "A", true},
             {"BJ" + zhong + ".QV3", true},
             // lengths
             {"", false},
             {"123456789.TXT", false},
             {"ABC.TXTX", false},
             {zhong + wen + zhong + wen + "A.TXT", false},  // 9 bytes
             {"ABC." + zhong + wen, false},                 // 4-byte extension
             {"ABC.", false},
             {".TXT", false},
             // paths and relative names
             {".", false},
             {"..", false},
             {"...", false},
             {"A.B.C", false},
             {"..\\X.TXT", false},
             {"SUB\\X.TXT", false},
             {"SUB/X.TXT", false},
             {"/etc", false},
             {"C:X.TXT", false},
             {"C:", false},
             // characters the system never writes in a name
             {"A B.TXT", false},
             {"A*.TXT", false},
             {"A?.TXT", false},
             {"A+B.TXT", false},
             {"A;B", false},
             {"A\tB", false},
             {std::string("A\0B", 3), false},
             {"A\x7F", false},
             {"A\x80", false},
             // half a character, or a GBK character whose trail byte is a separator or a letter
             {"AB\xD6", false},
             {"\xD6.TXT", false},
             {"\x81\x5C.TXT", false},
             {"\x95\x41.TXT", false},
             {"\xB0\x2E\x54\x58\x54", false},
             // a GB2312 code point that has no character
             {"\xAA\xA1.TXT", false},
             // DOS devices, bare or with an extension, in any case
             {"CON", false},
             {"con.txt", false},
             {"PRN", false},
             {"Aux.Dat", false},
             {"NUL", false},
             {"COM1", false},
             {"lpt9.x", false},
             {"COM0", true},
             {"COM10", true},
             {"CONX", true},
             {"LPT", true},
             // a work file's name: never listed and removed at the next start, so never data
             {"~QVAB12C.$$$", false},
             {"~qv00000.$$$", false},
             {"~JOIN.$$$", false},
             {"~QVAB12.$$$", true},
         }) {
        EXPECT_EQ(IsSafeOutsideName(c.name), c.safe) << '"' << c.name << '"';
    }
}

TEST(OutsideName, AMarkedNameMayHaveABaseOfTenBytesAndNothingElseChanges) {
    for (const NameCase& c : std::vector<NameCase>{
             {"BJ12345678.04D", true},
             {"BJCODE.QVF", true},
             {"BJ123456789.04D", false},
             {"BJ1234567.1234", false},
             {"BJ\\..\\X", false},
             {"..", false},
             {"C:BJ.TXT", false},
             {"COM1.TXT", false},
             {"", false}}) {
        EXPECT_EQ(IsSafeOutsideName(c.name, kMaxMarkedNameBase), c.safe) << c.name;
    }
    EXPECT_FALSE(IsSafeOutsideName("BJ12345678.04D"));  // the plain check keeps its 8 bytes
}

}  // namespace
}  // namespace qv::files
