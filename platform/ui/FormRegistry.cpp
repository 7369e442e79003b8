/*
 * Keeps one process-wide map from demangled class name to maker function. Static initialisers from
 * QV_REGISTER_FORM name their type through QualifiedTypeName and pass it to RegisterForm.
 * Afterwards tools walk the map through RegisteredForms, or ask FormRegistered about a bare class
 * name.
 */
#include "platform/ui/FormRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <utility>

namespace qv::ui {
namespace {

// Made on first use: registrations run during static initialisation, in no set order.
std::map<std::string, FormMaker, std::less<>>& Registry() {
    static std::map<std::string, FormMaker, std::less<>> forms;
    return forms;
}

}  // namespace

bool RegisterForm(std::string qualifiedName, FormMaker make) {
    // The first registration of a name wins: emplace leaves an existing entry alone, and the
    // result is true either way.
    Registry().emplace(std::move(qualifiedName), make);
    return true;
}

std::string QualifiedTypeName(const char* mangled) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain != nullptr ? plain : mangled;
    std::free(plain);
    return name;
}

const std::map<std::string, FormMaker, std::less<>>& RegisteredForms() { return Registry(); }

bool FormRegistered(std::string_view className) {
    for (const auto& [name, make] : Registry()) {
        const std::string_view qualified = name;
        // "TJGL" matches "sumbrant::TJGL", but "GL" does not, as no "::" stands before it. The
        // size test also keeps the substr offset from wrapping below zero.
        if (qualified == className ||
            (qualified.size() > className.size() + 2 && qualified.ends_with(className) &&
             qualified.substr(qualified.size() - className.size() - 2, 2) == "::")) {
            return true;
        }
    }
    return false;
}

}  // namespace qv::ui
