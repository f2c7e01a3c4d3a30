// Base structures shared by the graph algorithms: their exception classes. Each message is
// the full text "Unite: U_BASE_GRAPHES, Methode : <routine>, Message : <text>"; the spacing
// differs between messages and is part of each text, so every raiser passes its own literal.
#pragma once

#include <stdexcept>

#include "U_TYPE_GRAPHES.h"

namespace pardel {

class E_EXCEPTION_HEAP : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class E_EXCEPTION_PILE_FILE : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class E_EXCEPTION_HASHING : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace pardel
