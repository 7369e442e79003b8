#include "programs/sumbrant/SumbrantForms.h"

#include "aggregation/shell/SumbrantStartUp.h"

namespace sumbrant {

void RegisterSumbrantForms() {
    // The aggregation tables, single tables, exchange and running-unit forms fill their entries
    // here as they come.
}

void StartSumbrantProgram() {
    RegisterSumbrantForms();
    qv::sumbrant::StartSumbrant();
}

}  // namespace sumbrant
