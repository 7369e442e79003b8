#pragma once
// The file picker "选择文件": the databases, code libraries or results of the current task with
// their size, date and time; one file or several are chosen. The drivers below make the form for
// one call and free it before they return.

#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/FileList.h"
#include "core/pickers/FilePickForm.h"

namespace qv::orvenda {

class TPICK_DB : public FilePickForm {
public:
    explicit TPICK_DB(QWidget* parent = nullptr);

    // What the form lists when shown: a file kind (core/picklists) and for results the table.
    void SetKind(int mode, int table);
    void SetSingle(bool single);

protected:
    std::vector<FileFindRecord> ListFiles() const override;
    void SayNothingChosen() const override;

private:
    int mode_ = 0;
    int table_ = 0;
};

// One database, code library or statistics result (kinds 0, 1, 60). 1 and the name in `name`;
// 0 when there is none (after saying so) or the person left without choosing. Captions GB2312.
int PickOneFile(int mode, std::string& name, std::string_view caption);
// Several files of a kind: their number, the names in list order in `names`; 0 as above.
int PickFiles(int mode, std::vector<std::string>& names, std::string_view caption);
// Several retrieval (20) or estimation (30) results of table n, as PickFiles.
int PickResultFiles(int kind, int table, std::vector<std::string>& names, std::string_view caption);

}  // namespace qv::orvenda
