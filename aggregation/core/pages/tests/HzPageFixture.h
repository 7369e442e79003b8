#pragma once
// The aggregation pages' tests: a current task of 2004 with PARA and SING, the pages' messages
// recorded, rows typed into windowless cells, and the table directories read back.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/defpages/tests/HeaderPageFixture.h"
#include "core/headerlayout/PageKinds.h"

namespace qv::test {

inline constexpr std::string_view kSing = "C:\\T.QF3\\SING\\";

class HzPageFixture : public HeaderPageFixture {
protected:
    void SetUp() override {
        HeaderPageFixture::SetUp();
        std::filesystem::create_directories(machine.Drive('C') / "T.QF3" / "SING");
        Context().SingFolder = kSing;
    }

    static std::string FolderOf(int kind) { return PageFolder(static_cast<DefinitionPageKind>(kind)); }

    // Record `n` of the kind's table directory (BT.HZB or BT.DBB).
    static TableParamRecord StoredTable(int kind, int n) {
        const auto pageKind = static_cast<DefinitionPageKind>(kind);
        r_open directory(PageTableDirectory(pageKind), PageFolder(pageKind), kAccessRead);
        TableParamRecord stored;
        EXPECT_EQ(ReadTableParams(directory, n, stored), 1);
        return stored;
    }

    template <class Item>
    static std::vector<Item> ReadItems(std::string_view folder, std::string_view name, int length) {
        r_open file(name, folder, kAccessRead);
        std::vector<Item> items;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        for (int n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, bytes.data()), length);
            items.push_back(Item::Decode(bytes.data()));
        }
        return items;
    }

    bool Exists(std::string_view folder, std::string_view name) {
        return std::filesystem::exists(machine.Host(std::string(folder) + std::string(name)));
    }
};

}  // namespace qv::test
