/*
 * Fills the floating-row and floating-column hooks of the shared EstimationEditors() table. Each
 * hook makes a new form on every call, TCSFBJ for rows and TCSCBJ for columns, and hands its
 * arguments unchanged to EditTable.
 */
#include "analysis/estimationfloat/FloatingEstimationEditor.h"
#include "analysis/estimationfloat/TCSCBJ.h"
#include "analysis/estimationfloat/TCSFBJ.h"
#include "analysis/estimationmanager/EstimationEditors.h"
#include "platform/ui/TForm.h"

namespace orvenda {

void RegisterFloatingEstimationEditors() {
    EstimationEditors().EditFloatingRows = [](int kind, int table, const std::string& name) {
        qv::ui::NewForm<TCSFBJ>()->EditTable(kind, table, name);
    };
    EstimationEditors().EditFloatingColumns = [](int kind, int table, const std::string& name) {
        qv::ui::NewForm<TCSCBJ>()->EditTable(kind, table, name);
    };
}

}  // namespace orvenda
