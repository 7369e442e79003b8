/*
 * Installs two callbacks that each build a new form per call, so registration must run before the
 * main window invokes either entry.
 */
#include "aggregation/tables/uploadform/UploadForms.h"

#include "aggregation/shell/FormEntries.h"
#include "aggregation/tables/uploadform/TDBSB.h"
#include "aggregation/tables/uploadform/TDBZH.h"

namespace qv::sumbrant {

void RegisterUploadForms() {
    Forms().UploadFiles = [] { ui::NewForm<TDBSB>()->ShowUploadFiles(); };
    Forms().FormatConversion = [] { ui::NewForm<TDBZH>()->ShowFormatConversion(); };
}

}  // namespace qv::sumbrant
