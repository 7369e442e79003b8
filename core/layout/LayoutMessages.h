#pragma once
// The layout functions tell the user about an error through one replaceable function, so that
// this library links without the window layer. The programs point it at the message function
// (ShowCodedMessage with the code, the error kind and the text as its argument); tests record
// the messages. Until someone does, the texts go to standard error.

#include <functional>
#include <string>

namespace qv {

// A message code of the message function (0 adds no fixed text) and the GB2312 text put in
// front of the code's text.
using LayoutMessageFunction = std::function<void(int code, const std::string& gbText)>;

// Replaces the function; an empty one restores the default. Returns the previous one.
LayoutMessageFunction SetLayoutMessageFunction(LayoutMessageFunction function);

// Shows an error through the current function.
void ShowLayoutError(int code, const std::string& gbText);

}  // namespace qv
