/*
 * Connects the main window's form entries to the subsystems that serve them, then starts the
 * program. The subsystems do this through their own Register calls, while the retrieval entry is
 * set here as a lambda. The registrations stand apart from the start, so that a test can run them
 * alone and make its own main window.
 */
#include "programs/orvenda/OrvendaForms.h"

#include "analysis/estimationfloat/FloatingEstimationEditor.h"
#include "analysis/estimationedit/TCSBBJ.h"
#include "analysis/estimationmanager/TCSBGL.h"
#include "analysis/simpleform/TJBBGL.h"
#include "analysis/statisticsform/TTJBGL.h"
#include "analysis/tablemoveform/TCSBZX.h"
#include "codelib/definition/TFHB_DMDY.h"
#include "codelib/editor/TDMBJ.h"
#include "codelib/tableprint/TDPreForm.h"
#include "codelib/tools/TDM_SH.h"
#include "core/shell/FormEntries.h"
#include "core/shell/OrvendaStartUp.h"
#include "exchange/modemform/TDialUpGet.h"
#include "exchange/netform/NetworkEntries.h"
#include "exchange/sendform/TSendData.h"
#include "exchange/transferform/TransferEntries.h"
#include "platform/ui/TForm.h"
#include "printing/worksheet/TGZBGL.h"
#include "tables/basetableform/TFHBDY.h"
#include "tables/collect/TDB_SJ.h"
#include "tables/dbmanageform/TDB_GL.h"
#include "tables/query/TDB_CX.h"
#include "tables/retrievalform/TJSB_GL.h"

namespace orvenda {

void RegisterOrvendaForms() {
    // Only the callable is stored now; each later call makes a new form. The pointer that owns it
    // is a temporary, so the form is gone once ProduceResult returns.
    qv::orvenda::Forms().ProduceRetrieval = [](const std::vector<std::string>& databases, int mode) {
        qv::ui::NewForm<TJSB_GL>()->ProduceResult(databases, mode);
    };
    RegisterDataCollection();
    RegisterDatabaseManagement();
    RegisterBaseTableDefinition();
    RegisterWorksheets();
    RegisterDataQuery();
    RegisterCodeLibraryTools();
    RegisterCodeEditor();
    RegisterCodeTablePrint();
    RegisterCodeDefinition();
    RegisterEstimationManager();
    RegisterSimpleTableManager();
    RegisterStatisticsManager();
    RegisterFloatingEstimationEditors();
    RegisterFixedEstimationEditor();
    qv::exchange::RegisterModemDialog();
    qv::exchange::RegisterNetworkForms();
    RegisterSendData();
    RegisterTransferForms();
    RegisterTableMoveForm();
}

void StartOrvendaProgram() {
    // Must come first, so that the entries are filled before the main window can be used.
    RegisterOrvendaForms();
    qv::orvenda::StartOrvenda();
}

}  // namespace orvenda
