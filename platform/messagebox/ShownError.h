#pragma once
// An error of our own layers that may reach the person (the application's exception box).
// what() keeps the English text for the log; Message() is the system's own text (GB2312),
// which is what the box shows.

#include <string>

namespace qv {

class ShownError {
public:
    virtual ~ShownError() = default;
    virtual std::string Message() const = 0;
};

}  // namespace qv
