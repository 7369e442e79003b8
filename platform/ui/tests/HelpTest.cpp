// Help as the programs show it: the topic's page in the desktop's browser where the help is
// installed as pages, and a box that says what is missing where it is not.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/RealDialogs.h"
#include "platform/ui/TApplication.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv::ui {
namespace {

// Stands in for the desktop's browser: takes the file URLs that would have been opened.
class Browser : public QObject {
    Q_OBJECT

public:
    Browser() { QDesktopServices::setUrlHandler("file", this, "Open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler("file"); }
    std::vector<std::string> opened;

    Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url.toLocalFile().toStdString()); }
};

TEST(HelpTest, OpensTheTopicsPageOrSaysWhatIsMissing) {
    const std::string help = "C:\\SOUR\\qvhelp\\Duv.hlp";
    struct Case {
        const char* what;
        const char* page;  // written under C:\SOUR\qvhelp\ before asking; nullptr: none
        int context;
        const char* opened;  // host path under the machine root; nullptr: a box instead
        const char* box;     // UTF-8
    };
    const Case cases[] = {
        {"no help installed", nullptr, 11000, nullptr, "找不到帮助文件 C:\\SOUR\\qvhelp\\Duv.hlp"},
        {"the topic's page", "Duv\\11000.html", 11000, "C/SOUR/qvhelp/Duv/11000.html", nullptr},
        {"a page named in other case", "DUV\\15200.HTM", 15200, "C/SOUR/qvhelp/DUV/15200.HTM", nullptr},
        {"pages, but not this topic", "Duv\\11000.html", 12000, nullptr,
         "帮助文件 C:\\SOUR\\qvhelp\\Duv.hlp 中没有这一主题 (12000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MachineRoot machine;
        test::ScriptedDialogs dialogs;
        Browser browser;
        if (c.page != nullptr) machine.WriteFile(std::string("C:\\SOUR\\qvhelp\\") + c.page, "<html></html>");
        if (c.box != nullptr) dialogs.Answer(mrOk);

        const bool shown = RealDialogs::Instance().ShowHelp(HelpRequest{help, c.context});

        EXPECT_EQ(shown, c.opened != nullptr);
        if (c.opened != nullptr) {
            ASSERT_EQ(browser.opened.size(), 1u);
            EXPECT_EQ(browser.opened[0], (machine.Root() / c.opened).string());
            EXPECT_TRUE(dialogs.Messages().empty());
        } else {
            EXPECT_TRUE(browser.opened.empty());
            ASSERT_EQ(dialogs.Messages().size(), 1u);
            EXPECT_EQ(dialogs.Messages()[0].text, Gb(c.box));
        }
    }
}

// Pages that are there but could not be looked up or opened are said as such, never as help
// not installed or a topic it lacks, and no page is shown.
TEST(HelpTest, APageThatCouldNotBeLookedUpOrOpenedIsSaidSo) {
    const struct {
        const char* what;
        files::FileOp op;
        int nth;
    } cases[] = {
        {"the folder's look-up", files::FileOp::Info, 1},
        {"the page's look-up", files::FileOp::Info, 2},
        {"the page's open", files::FileOp::Open, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::MachineRoot machine;
        test::ScriptedDialogs dialogs;
        Browser browser;
        machine.WriteFile("C:\\SOUR\\qvhelp\\Duv\\11000.html", "<html></html>");
        dialogs.Answer(mrOk);
        files::FaultInjector::FailNth(c.op, c.nth);
        const bool shown = RealDialogs::Instance().ShowHelp(HelpRequest{"C:\\SOUR\\qvhelp\\Duv.hlp", 11000});
        files::FaultInjector::Clear();
        EXPECT_FALSE(shown);
        EXPECT_TRUE(browser.opened.empty());
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].TextUtf8(), "无法打开帮助文件 C:\\SOUR\\qvhelp\\Duv.hlp");
    }
}

// The pages are installed but the desktop has no program that shows them (no browser, no
// xdg-open): the box says so rather than blame the help file.
TEST(HelpTest, PagesWithNoProgramToShowThemSaySoAndNotThatTheFileIsWrong) {
    struct SavedVariable {
        const char* name;
        std::optional<std::string> value;
        explicit SavedVariable(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) value = v;
        }
        ~SavedVariable() {
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    };
    test::MachineRoot machine;
    const SavedVariable path("PATH"), browser("BROWSER"), defaultBrowser("DEFAULT_BROWSER");
    const std::filesystem::path nothing = machine.Root() / "no-programs";
    std::filesystem::create_directories(nothing);
    ::setenv("PATH", nothing.c_str(), 1);
    ::unsetenv("BROWSER");
    ::unsetenv("DEFAULT_BROWSER");
    machine.WriteFile("C:\\SOUR\\qvhelp\\Duv\\11000.html", "<html></html>");
    test::ScriptedDialogs dialogs;
    dialogs.Answer(mrOk);

    EXPECT_FALSE(RealDialogs::Instance().ShowHelp(HelpRequest{"C:\\SOUR\\qvhelp\\Duv.hlp", 11000}));

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].TextUtf8(), "找不到显示帮助的程序,请安装网页浏览器后再看帮助");
}

}  // namespace
}  // namespace qv::ui

#include "HelpTest.moc"
