#pragma once
// Every form class of the programs, by its class name, with a way to make one as designed. Each
// form's source registers its class (QV_REGISTER_FORM), so tools and tests can walk all forms:
// the layout walk opens each on screens of the sizes users have, and the test seam refuses to run
// a form that is not registered, so a new form cannot escape that walk.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/ui/TForm.h"

namespace qv::ui {

using FormMaker = std::unique_ptr<TForm> (*)();

// Registers the class of `qualifiedName` ("sumbrant::TJGL"): two programs may each have a form
// of one class name, the one deriving from the other, and both are walked. True, for a static
// initialiser.
bool RegisterForm(std::string qualifiedName, FormMaker make);
// The registered forms by qualified class name.
const std::map<std::string, FormMaker, std::less<>>& RegisteredForms();
// Whether a form of the unqualified `className` (as TForm::ClassName gives it) is registered.
bool FormRegistered(std::string_view className);
// The qualified name of a type, as the registry keys it.
std::string QualifiedTypeName(const char* mangled);

}  // namespace qv::ui

// In the form's source file, inside the namespace of its class: QV_REGISTER_FORM(TDB_SJ).
#define QV_REGISTER_FORM(T)                                                                      \
    namespace {                                                                                  \
    [[maybe_unused]] const bool qvFormRegistered_##T = ::qv::ui::RegisterForm(                   \
        ::qv::ui::QualifiedTypeName(typeid(T).name()),                                           \
        []() -> std::unique_ptr<::qv::ui::TForm> { return std::make_unique<T>(); });             \
    }
