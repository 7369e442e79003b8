#pragma once
// A current task of the year 2004 with its folders (core/layout's fixture), and files with a
// chosen date stamp.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/context/TaskContext.h"
#include "core/layout/tests/LayoutFixture.h"

namespace qv::test {

class PickListFixture : public LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        Context().CurrentTaskNumber = 1;
        Context().CurrentPeriod = 0;
    }

    // A file at a Windows path holding `bytes`.
    void Touch(std::string_view winPath, std::string_view bytes = "x") const { machine.WriteFile(winPath, bytes); }

    // Sets a file's modification time to a local date and time.
    void Stamp(std::string_view winPath, int year, int month, int day, int hour, int minute) const {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_isdst = -1;
        const auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));
        std::filesystem::last_write_time(
            machine.Host(winPath), std::filesystem::file_time_type::clock::from_sys(when));
    }
};

}  // namespace qv::test
