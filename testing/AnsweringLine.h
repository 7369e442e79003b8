#pragma once
// The far end of the tests' modem calls (ModemAnswerer.cpp) run for as long as the object lives:
// a line on a modem of the simulator that answers each call and receives into a folder, in a
// process of its own, so that its file calls are not the calls a read-fault sweep counts.
//
//   test::AnsweringLine far(sim.Device(receiving), "C:\\RECV\\");
//   ASSERT_TRUE(far.Ready());

#include <memory>
#include <string>

class QProcess;

namespace qv::test {

class AnsweringLine {
public:
    // `device`: the modem's device; `folder`: where calls are received (a DOS path).
    AnsweringLine(const std::string& device, const std::string& folder);
    ~AnsweringLine();  // the line closed and the process ended
    AnsweringLine(const AnsweringLine&) = delete;
    AnsweringLine& operator=(const AnsweringLine&) = delete;

    // True once the line is open and answering; false when the process could not open it (its
    // error on stderr, in `Error`).
    bool Ready();
    std::string Error() const { return error_; }

private:
    std::unique_ptr<QProcess> process_;
    std::string error_;
    bool ready_ = false;
};

}  // namespace qv::test
