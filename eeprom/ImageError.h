#pragma once
// An image file that cannot be used: the text names the file, and the line where one is to
// blame, and says what is wrong.

#include <stdexcept>

namespace kestrin::eeprom {

class ImageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace kestrin::eeprom
