/*
 * Runs the shared parameter source dialog for a header page, turning the page's header number into
 * the dialog's item target.
 */
#include "aggregation/core/sources/TReadHZbt.h"

#include "core/blocks/ItemKind.h"
#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

namespace {

constexpr int kHeaderSourceListWidth = 391;

}  // namespace

TReadHZbt::TReadHZbt(QWidget* parent) : TDataSour(parent, kHeaderSourceListWidth) { SetProgram(kAggTaskList); }

int TReadHZbt::CopyHeaderItems(int kind, int header, TKvlStringGrid* grid, int itemCount) {
    // Header 0 gives kItemColumns, 1 gives kItemRows, and 2 or -1 gives kItemNone.
    const int target = header == 0 ? kItemColumns : header == 1 ? kItemRows : kItemNone;
    return CopyFromSource(kind, target, true, grid, itemCount);
}

QV_REGISTER_FORM(TReadHZbt)

}  // namespace qv::sumbrant
