#pragma once
// The small controls by name only: for the headers of forms that hold them by pointer.

namespace qv {

class TAddressEdit;
class TCEOTabControl;
class TEditN;
class TElipsisEdit;
class THSListBox;
class TMultiBaseEdit;
class TUpDown;
class TpsiProgressBar;

}  // namespace qv
