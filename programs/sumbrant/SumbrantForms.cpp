#include "programs/sumbrant/SumbrantForms.h"

#include "aggregation/core/printedits/TXGHBT.h"
#include "aggregation/core/sendform/TSendData.h"
#include "aggregation/core/transferform/AggTransferForms.h"
#include "aggregation/core/unitforms/RunningUnitForms.h"
#include "aggregation/tables/runform/TDBHZ.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/shell/SumbrantStartUp.h"
#include "aggregation/shell/TXRWZR.h"
#include "aggregation/single/crossunitforms/CrossUnitForms.h"
#include "aggregation/single/manager/TDBGL.h"
#include "aggregation/single/moveform/TDBBZX.h"
#include "aggregation/tables/definition/THZBDY.h"
#include "aggregation/tables/editor/FixedEditorEntries.h"
#include "aggregation/tables/floatform/THZCBJ.h"
#include "aggregation/tables/manager/THZBGL.h"
#include "aggregation/tables/pickers/AggPickerEntries.h"
#include "aggregation/tables/uploadform/UploadForms.h"
#include "aggregation/word/TWZGL.h"
#include "exchange/netform/TQVNetWork.h"
#include "platform/ui/TForm.h"

namespace sumbrant {

void RegisterSumbrantForms() {
    // The aggregation tables, single tables, exchange and running-unit forms fill their entries
    // here as they come.
    qv::sumbrant::Forms().NetworkSettings = [] { qv::ui::NewForm<qv::exchange::TQVNetWork>()->Execute(); };
    qv::sumbrant::Forms().InstallNewTask = [] { qv::ui::NewForm<qv::sumbrant::TXRWZR>()->PrepareAndShow(); };
    qv::sumbrant::RegisterRunningUnitForms();
    qv::sumbrant::RegisterAggTransferForms();
    qv::sumbrant::RegisterSingleTableMoveForm();
    qv::sumbrant::RegisterSingleTableManager();
    qv::sumbrant::RegisterAggPickers();
    qv::sumbrant::RegisterUploadForms();
    qv::sumbrant::RegisterAggSendData();
    qv::sumbrant::RegisterAggRunForms();
    // 改横表头 of the table preview edits the printed header with Sumbrant's editor.
    qv::sumbrant::InstallPrintedHeaderEditor();
    qv::sumbrant::RegisterCrossUnitForms();
    qv::sumbrant::RegisterAggTableDefinition();
    qv::sumbrant::RegisterAggTableManager();
    qv::sumbrant::RegisterFloatingEditors();
    qv::sumbrant::RegisterFixedEditors();
    // The word processor's menu entry stays disabled; the entry is there for when it is enabled.
    qv::sumbrant::Forms().WordProcessor = [] { qv::ui::NewForm<qv::sumbrant::TWZGL>()->ShowModal(); };
}

void StartSumbrantProgram() {
    RegisterSumbrantForms();
    qv::sumbrant::StartSumbrant();
}

}  // namespace sumbrant
