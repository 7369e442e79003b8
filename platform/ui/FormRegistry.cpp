#include "platform/ui/FormRegistry.h"

namespace qv::ui {
namespace {

// Made on first use: registrations run during static initialisation, in no set order.
std::map<std::string, FormMaker, std::less<>>& Registry() {
    static std::map<std::string, FormMaker, std::less<>> forms;
    return forms;
}

}  // namespace

bool RegisterForm(const char* className, FormMaker make) {
    Registry().emplace(className, make);
    return true;
}

const std::map<std::string, FormMaker, std::less<>>& RegisteredForms() { return Registry(); }

bool FormRegistered(std::string_view className) { return Registry().find(className) != Registry().end(); }

}  // namespace qv::ui
