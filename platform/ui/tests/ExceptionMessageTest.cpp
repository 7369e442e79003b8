// What the exception box says: the system's own texts, never a library's English what().

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/messagebox/ShownError.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv::ui {
namespace {

// Carries two texts: the English one of what() and the Chinese one of Message(). The box must show
// the second, so the two have to differ.
class OwnError : public std::runtime_error, public ShownError {
public:
    OwnError() : std::runtime_error("own error") {}
    std::string Message() const override { return Gb("数据库不能打开"); }
};

// Throws and catches for real, because ExceptionMessage takes an exception_ptr. Catching
// everything lets a plain int through as well. If raise returns normally the test fails and the
// text is empty.
std::string MessageFor(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        return ExceptionMessage(std::current_exception());
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

TEST(ExceptionMessageTest, EveryErrorGetsAChineseText) {
    test::MachineRoot machine;
    // A host path, though the expected text names C:\QV3\A.TXT: the message has to turn it back
    // into the Windows form. One case captures it by reference, so it must outlive the table.
    const auto file = machine.Drive('C') / "QV3" / "A.TXT";
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::string shown;
    };
    // The two library-type errors differ only in their text: the Chinese one is shown as it
    // stands, the English one gives way to a general message. In the "text" case the conversion
    // itself throws.
    const std::vector<Case> cases = {
        {"our own error", [] { throw OwnError(); }, Gb("数据库不能打开")},
        {"memory", [] { throw std::bad_alloc(); }, Gb("内存不足")},
        {"text", [] { Gb("😀"); }, Gb("文字不是GB2312编码,或含有GB2312没有的字")},
        {"a file",
         [&] { throw std::filesystem::filesystem_error("cannot remove", file, std::make_error_code(std::errc::io_error)); },
         Gb("文件操作失败") + " C:\\QV3\\A.TXT"},
        {"a system call", [] { throw std::system_error(std::make_error_code(std::errc::no_space_on_device)); },
         Gb("系统调用失败") + " (" + std::to_string(ENOSPC) + ")"},
        {"a Chinese text thrown as it stands", [] { throw std::runtime_error(Gb("处理出错")); }, Gb("处理出错")},
        {"a library's English", [] { throw std::out_of_range("vector::_M_range_check: __n (which is 7)"); },
         Gb("程序内部错误")},
        {"not an exception", [] { throw 42; }, Gb("未知错误")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageFor(c.raise), c.shown);
    }
}

TEST(ExceptionMessageTest, TheBoxShowsTheTextUnderTheTitle) {
    test::ScriptedDialogs dialogs;
    Application->SetTitle(Gb("岚冈泰vizezu"));
    // The answer must be queued before ShowException, which asks for it while it runs.
    dialogs.Answer(mrOk);
    Application->ShowException(std::make_exception_ptr(std::logic_error("Run without a main form")));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, Gb("程序内部错误"));
    EXPECT_EQ(dialogs.Messages()[0].title, Gb("岚冈泰vizezu"));
}

}  // namespace
}  // namespace qv::ui
