/*
 * Compares the field layout stored in an open unit database with the one a task expects, and words
 * the result for the user. CheckUnitDatabaseLayout yields one result even if several things
 * differ, and ReportLayoutMismatch shows it and returns whether the caller may go on. Unread and
 * Damaged mean that the layout is not known, so they get file-fault texts instead of mismatch
 * texts.
 */
#include "tables/unitdb/UnitLayoutCheck.h"

#include <string>
#include <vector>

#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv {

LayoutMismatch CheckUnitDatabaseLayout(r_open& database, std::span<const FieldDescriptor> expected,
                                       int expectedCodeFields) {
    if (DatabaseCodeFields(database) < 0) {
        return LayoutMismatch::Damaged;
    }
    LayoutMismatch mismatch = LayoutMismatch::None;
    if (database.FieldCount() != static_cast<int>(expected.size())) {
        mismatch = LayoutMismatch::FieldCount;
    }
    // Overwrites a field count mismatch: when both counts differ, the code field count is the one
    // reported.
    if (database.GetUserInt(kDatabaseCodeFieldsUserInt) != expectedCodeFields) {
        mismatch = LayoutMismatch::CodeFieldCount;
    }
    if (mismatch != LayoutMismatch::None) {
        return mismatch;
    }
    // ReadFields receives a bare pointer without a size; the field counts found equal above are
    // what make this buffer fit.
    std::vector<FieldDescriptor> stored(expected.size());
    if (!stored.empty() && database.ReadFields(stored.data()) <= 0) {
        return LayoutMismatch::Unread;
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const FieldDescriptor& have = stored[i];
        const FieldDescriptor& want = expected[i];
        const bool haveText = have.Type >= kFieldText && have.Type <= 3;
        const bool wantText = want.Type >= kFieldText && want.Type <= 3;
        // Tested before the type, so a stored number field that differs in both is reported for
        // its decimals.
        if (!haveText && have.Decimals != want.Decimals) {
            return LayoutMismatch::Decimals;
        }
        // Two different text types pass this test and are held to their width alone.
        if (want.Type != have.Type && !wantText) {
            return LayoutMismatch::Precision;
        }
        if (wantText && want.Width != have.Width) {
            return LayoutMismatch::CodeWidth;
        }
    }
    return LayoutMismatch::None;
}

std::string LayoutMismatchText(LayoutMismatch mismatch) {
    switch (mismatch) {
        case LayoutMismatch::FieldCount:
            return Gb("数椐库与参数不对应");
        case LayoutMismatch::CodeFieldCount:
            return Gb("数椐库中的代码与代码参数不对应");
        case LayoutMismatch::Decimals:
            return Gb("数椐库与参数小数位不对应");
        case LayoutMismatch::Precision:
            return Gb("数椐库与参数精度不对应");
        case LayoutMismatch::CodeWidth:
            return Gb("数椐库与参数代码宽度不对应");
        // No text here: the first two need the database's name, which LayoutFaultText has.
        case LayoutMismatch::Unread:
        case LayoutMismatch::Damaged:
        case LayoutMismatch::None:
            break;
    }
    return {};
}

bool LayoutUnknown(LayoutMismatch mismatch) {
    return mismatch == LayoutMismatch::Unread || mismatch == LayoutMismatch::Damaged;
}

std::string LayoutFaultText(LayoutMismatch mismatch, std::string_view database) {
    if (mismatch == LayoutMismatch::Unread) return FileReadFaultText(database);
    if (mismatch == LayoutMismatch::Damaged) return FileDamagedText(database);
    return LayoutMismatchText(mismatch);
}

bool ReportLayoutMismatch(LayoutMismatch mismatch, std::string_view database) {
    if (mismatch == LayoutMismatch::None) {
        return true;
    }
    if (LayoutUnknown(mismatch)) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", LayoutFaultText(mismatch, database).c_str());
        return false;
    }
    // Only the mismatch text becomes part of the format. The name goes in through %s, so a percent
    // sign in it prints as itself.
    const std::string format = "%s -- " + LayoutMismatchText(mismatch) + Gb(",请调整");
    // A string_view need not end in a zero byte, which %s relies on.
    const std::string name(database);
    ShowCodedMessage(kMsgNone, kMessageError, format.c_str(), name.c_str());
    return false;
}

}  // namespace qv
