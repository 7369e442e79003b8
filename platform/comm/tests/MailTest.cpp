/*
 * Checks mail from its text form to its delivery. The first tests encode headers and read a
 * MailStream by itself, with attachments that are empty, absent, shortened or failing; the later
 * ones send through SendSmtpMail to a local SMTP sink and compare what arrived. The stream's
 * announced TotalSize links the two halves: a good read has to yield exactly that many bytes, and
 * a spoilt attachment fewer, with its name in Error().
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <random>
#include <string>
#include <vector>

#include "platform/comm/MailMessage.h"
#include "platform/comm/SmtpSender.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/SmtpSink.h"

namespace qv::comm {
namespace {

// The same seed gives the same bytes on each run, so a failure can be repeated.
std::string Random(std::size_t size, std::uint32_t seed) {
    std::mt19937 r(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(r());
    return bytes;
}

// Read gives 0 at the end and also on a failure, so callers check Error() or the size afterwards.
std::string ReadAll(MailStream& s, std::size_t chunk) {
    std::string out;
    std::vector<char> buffer(chunk);
    for (std::size_t n; (n = s.Read(buffer.data(), buffer.size())) > 0;) out.append(buffer.data(), n);
    return out;
}

class MailTest : public test::MachineRootTest {
protected:
    MailContent Mail() const {
        MailContent m;
        m.from = "unit@bj.cn";
        m.to = "office@tj.cn";
        m.gbSubject = Gb("工业企业2004年03月份数据库(北京市统计局)");
        m.gbBody = "FHBDATA\r\n" + Gb("工业企业") + "\r\nY\r\n2004\r\n";
        m.date = DateTime{2004, 3, 7, 9, 5, 0};
        return m;
    }
};

TEST(MailHeaderTest, EncodedWordsStayShortAndCutOnCharacters) {
    EXPECT_EQ(EncodeHeaderText("plain subject"), "plain subject");
    EXPECT_EQ(Base64(""), "");
    EXPECT_EQ(Base64("f"), "Zg==");
    EXPECT_EQ(Base64("fo"), "Zm8=");
    EXPECT_EQ(Base64("foo"), "Zm9v");
    // 40 Chinese characters: 80 bytes, in words of at most 45 bytes each.
    std::string gb;
    // 45 bytes would split a two-byte character, so a word takes 22 of them, 44 bytes; the other
    // 18 make the second word. Those 44 bytes become 60 base64 characters, 73 with the
    // "=?GB2312?B?" and "?=" around them, within the 75 an encoded word may have.
    for (int i = 0; i < 40; ++i) gb += Gb("统");
    const std::string encoded = EncodeHeaderText(gb);
    std::size_t start = 0;
    int words = 0;
    while (start < encoded.size()) {
        std::size_t end = encoded.find("\r\n ", start);
        if (end == std::string::npos) end = encoded.size();
        const std::string word = encoded.substr(start, end - start);
        EXPECT_LE(word.size(), 75u) << word;
        EXPECT_EQ(word.rfind("=?GB2312?B?", 0), 0u);
        ++words;
        // Skips the CR, LF and blank between two words. After the last word start lies past the
        // end, which stops the loop.
        start = end + 3;
    }
    EXPECT_EQ(words, 2);
    // A text with an "=?" or a quote is encoded, so it cannot be taken for something else.
    EXPECT_NE(EncodeHeaderText("a \"b\""), "a \"b\"");
}

TEST_F(MailTest, TheStreamsSizeIsKnownAheadAndTheSameInAnyChunks) {
    machine.WriteFile("C:\\SEND\\QY.04Y", Random(100000, 1));
    machine.WriteFile("C:\\SEND\\EMPTY.04Y", "");
    MailContent m = Mail();
    m.attachments = {{"QY.04Y", "C:\\SEND\\QY.04Y"}, {"EMPTY.04Y", "C:\\SEND\\EMPTY.04Y"}};
    std::string first;
    // One byte at a time stops the reading at every possible place, 65536 takes large pieces; the
    // text of the first round is the reference for the others.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{77}, std::size_t{65536}}) {
        MailStream s(m);
        ASSERT_EQ(s.OpenError(), "");
        const std::string all = ReadAll(s, chunk);
        EXPECT_EQ(all.size(), s.TotalSize()) << chunk;
        EXPECT_EQ(s.Error(), "");
        if (first.empty()) first = all;
        EXPECT_EQ(all, first);
    }
    // rfind at position 0 is a test for the beginning. The date shows a day without a leading
    // zero, but hours and minutes with one.
    EXPECT_EQ(first.rfind("Date: Sun, 7 Mar 2004 09:05:00 -0000\r\nFrom: <unit@bj.cn>\r\nTo: <office@tj.cn>\r\nSubject: =?GB2312?B?", 0), 0u);
    EXPECT_NE(first.find("filename=\"QY.04Y\""), std::string::npos);
    // No line over the limit of 998 characters.
    std::size_t longest = 0;
    for (std::size_t pos = 0, end; pos < first.size(); pos = end + 2) {
        end = first.find("\r\n", pos);
        if (end == std::string::npos) end = first.size();
        longest = std::max(longest, end - pos);
    }
    // Tighter than the hard limit: 78 is the line length recommended for mail.
    EXPECT_LE(longest, 78u);
}

TEST_F(MailTest, AnUnreadableOrShrinkingAttachmentIsNamed) {
    MailContent m = Mail();
    m.attachments = {{"GONE.04Y", "C:\\SEND\\GONE.04Y"}};
    MailStream missing(m);
    EXPECT_EQ(missing.OpenError(), "GONE.04Y");
    std::vector<char> buffer(100);
    // A stream that did not open yields nothing, not a mail lacking its attachment.
    EXPECT_EQ(missing.Read(buffer.data(), buffer.size()), 0u);

    machine.WriteFile("C:\\SEND\\QY.04Y", Random(50000, 2));
    m.attachments = {{"QY.04Y", "C:\\SEND\\QY.04Y"}};
    MailStream shrinking(m);
    ASSERT_EQ(shrinking.OpenError(), "");
    // The size was announced while the file had 50000 bytes; now only 1000 are there to be read.
    machine.WriteFile("C:\\SEND\\QY.04Y", Random(1000, 2));
    const std::string got = ReadAll(shrinking, 4096);
    EXPECT_LT(got.size(), shrinking.TotalSize());
    EXPECT_EQ(shrinking.Error(), "QY.04Y");

    // A read that fails half-way through the file is named the same way.
    machine.WriteFile("C:\\SEND\\QY.04Y", Random(50000, 2));
    MailStream failing(m);
    ASSERT_EQ(failing.OpenError(), "");
    // Set after the stream is opened, so reads made while opening do not count towards the second
    // one. It is cleared straight after the reading, before other files are used.
    files::FaultInjector::FailNth(files::FileOp::Read, 2);
    const std::string cut = ReadAll(failing, 4096);
    files::FaultInjector::Clear();
    EXPECT_LT(cut.size(), failing.TotalSize());
    EXPECT_EQ(failing.Error(), "QY.04Y");
}

class SmtpSenderTest : public MailTest {
protected:
    void SetUp() override {
        if (!sink.Available()) GTEST_SKIP() << "no aiosmtpd here (scripts/install.sh installs python3-aiosmtpd)";
    }
    // The listed address is the one the sink refuses; the test of a refused recipient depends on
    // it.
    test::SmtpSink sink{machine.Root() / "mail", {"nobody@tj.cn"}};
};

// The programs start without the mail library and its TLS and Kerberos libraries; it is opened
// when the first mail goes.
TEST_F(SmtpSenderTest, TheMailLibraryIsOpenedByTheFirstMail) {
    // RTLD_NOLOAD finds a library only if it is already loaded. The test thus needs a process in
    // which no mail has been sent yet.
    EXPECT_EQ(::dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD), nullptr);
    MailContent m = Mail();
    MailStream s(m);
    const SmtpResult r = SendSmtpMail("127.0.0.1", sink.Port(), m.from, m.to, s, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(sink.Messages().size(), 1u);
    EXPECT_NE(::dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD), nullptr);
}

TEST_F(SmtpSenderTest, TheMailArrivesWholeWithItsBytesTraced) {
    // Divided by 3, this size leaves 2 and the small one leaves 1, the two cases in which base64
    // has to pad.
    const std::string big = Random(3 * 1024 * 1024 + 5, 3);
    const std::string small = Random(10, 4);
    machine.WriteFile("C:\\SEND\\QY.04Y", big);
    machine.WriteFile("C:\\SEND\\ZZ.04Y", small);
    MailContent m = Mail();
    m.attachments = {{"QY.04Y", "C:\\SEND\\QY.04Y"}, {"ZZ.04Y", "C:\\SEND\\ZZ.04Y"}};
    MailStream s(m);
    std::size_t sent = 0;
    const SmtpResult r = SendSmtpMail("127.0.0.1", sink.Port(), m.from, m.to, s, [&](const std::string& text, std::size_t size) {
        // Other trace texts carry sizes too, so only those that begin with "Sent" are added up.
        if (text.rfind("Sent", 0) == 0) sent += size;
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(sent, s.TotalSize());
    const auto mails = sink.Messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "unit@bj.cn");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"office@tj.cn"});
    EXPECT_EQ(mails[0].headers.at("Subject"), "工业企业2004年03月份数据库(北京市统计局)");
    EXPECT_EQ(mails[0].body, m.gbBody);
    ASSERT_EQ(mails[0].attachments.size(), 2u);
    EXPECT_EQ(mails[0].attachments[0].first, "QY.04Y");
    // Compared inside EXPECT_TRUE so that a mismatch does not print three megabytes of binary
    // data.
    EXPECT_TRUE(mails[0].attachments[0].second == big);
    EXPECT_EQ(mails[0].attachments[1].first, "ZZ.04Y");
    EXPECT_EQ(mails[0].attachments[1].second, small);
}

TEST_F(SmtpSenderTest, ARefusedRecipientOrNoServerIsAFailureWithItsReason) {
    MailContent m = Mail();
    m.to = "nobody@tj.cn";
    MailStream s(m);
    const SmtpResult refused = SendSmtpMail("127.0.0.1", sink.Port(), m.from, m.to, s, {});
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(refused.failure, SmtpFailure::RecipientRefused);
    EXPECT_TRUE(sink.Messages().empty());

    // A fresh stream, as the first one has already been handed to a sending.
    MailStream again(Mail());
    // The sink does listen on this port, so a host text cut down to its leading address would
    // reach it; the text has to fail as a whole.
    const SmtpResult bad = SendSmtpMail("127.0.0.1/x@evil", sink.Port(), "a@b", "c@d", again, {});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.failure, SmtpFailure::Other);
}

}  // namespace
}  // namespace qv::comm
