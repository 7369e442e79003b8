/*
 * Adds the two buttons to the shared find form, with Next disabled until a text is offered or
 * typed.
 */
#include "core/find/TKvlFind.h"

#include <QtWidgets/QPushButton>

#include "platform/ui/FormRegistry.h"

namespace qv {

TKvlFind* KvlFind = nullptr;

TKvlFind::TKvlFind(QWidget* parent) : TKvlFindBase(parent, "查找", 72) {
    AddNext();
    Next->setEnabled(false);
    AddCancle(40);
}

TKvlFind::~TKvlFind() = default;

QV_REGISTER_FORM(TKvlFind)

}  // namespace qv
