// Helpers of the descriptor tests: entries as plain values, and the text of a raised error.
#pragma once

#include "Pardel_descriptor.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dsctest {

struct Entry {
  int32_t idx;
  double val;
  std::string name;
  bool operator==(const Entry&) const = default;
};
using Item = std::vector<Entry>;

inline Item EntriesOf(const pardel::LRDsc& v) {
  Item out;
  for (const pardel::RDsc& e : v) out.push_back({e.Idx, e.Val, e.Nme});
  return out;
}

inline std::unique_ptr<pardel::LRDsc> NewVector(const Item& entries,
                                                double label = pardel::UnknownLabel) {
  auto v = std::make_unique<pardel::LRDsc>();
  v->Label = label;
  for (const Entry& e : entries) v->Add({e.idx, e.val, e.name});
  return v;
}

// The text of the error that f raises, "" when it raises none.
template <class F> std::string ErrorOf(F f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

} // namespace dsctest
