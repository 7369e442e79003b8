#pragma once
// What form tests share: a machine root, the scripted dialog seam, and a form shown through the
// seam with a script that drives it and closes it if the script left it open.
//
//   class TDB_GLTest : public qv::test::FormTest { ... };
//   Drive<TDB_GL>("TDB_GL", [&](TDB_GL& f) { Click(f, "OK"); });
//   qv::ui::NewForm<TDB_GL>()->ShowManager();

#include <functional>
#include <string>
#include <string_view>

#include <gmock/gmock.h>

#include <QtCore/QCoreApplication>

#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

// The names form tests use, brought in by `using namespace qv::test::form_names;`.
namespace form_names {
using qv::Gb;
using qv::test::Click;
using qv::test::Find;
using qv::ui::TForm;
using ::testing::ElementsAre;
inline std::string Utf8(std::string_view gb) { return qv::text::ToUtf8(gb); }
}  // namespace form_names

class FormTest : public MachineRootTest {
protected:
    // The next modal show of form class `className` runs `script` once posted events are done;
    // a form the script leaves open is closed, and one that will not close fails the test.
    template <class Form>
    void Drive(const std::string& className, std::function<void(Form&)> script) {
        dialogs.OnForm(className, [script = std::move(script)](ui::TForm& f) {
            QCoreApplication::processEvents();
            script(dynamic_cast<Form&>(f));
            if (f.isVisible()) f.Close();
            EXPECT_FALSE(f.isVisible()) << "the form did not close";
        });
    }

    ScriptedDialogs dialogs;
};

}  // namespace qv::test
