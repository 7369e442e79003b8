#pragma once
// Every form class of the programs, by its class name, with a way to make one as designed. Each
// form's source registers its class (QV_REGISTER_FORM), so tools and tests can walk all forms:
// the layout walk opens each on screens of the sizes users have, and the test seam refuses to run
// a form that is not registered, so a new form cannot escape that walk.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/TForm.h"

namespace qv::ui {

using FormMaker = std::unique_ptr<TForm> (*)();

// Registers `className` (unqualified, as TForm::ClassName gives it); true, for a static initialiser.
bool RegisterForm(const char* className, FormMaker make);
// The registered forms by class name.
const std::map<std::string, FormMaker, std::less<>>& RegisteredForms();
bool FormRegistered(std::string_view className);

}  // namespace qv::ui

// In the form's source file, inside the namespace of its class: QV_REGISTER_FORM(TDB_SJ).
#define QV_REGISTER_FORM(T)                                                                      \
    namespace {                                                                                  \
    [[maybe_unused]] const bool qvFormRegistered_##T = ::qv::ui::RegisterForm(                   \
        #T, []() -> std::unique_ptr<::qv::ui::TForm> { return std::make_unique<T>(); });         \
    }
