// The "--name value" options of the benchmark tools, each bound to a number or a text field.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace pardel::bench {

struct TOption {
  const char* Name;  // with its leading "--"
  int* Number;       // the field of a number, or
  std::string* Text; // the field of a text
};
inline TOption Number(const char* Name, int& Field) {
  return {Name, &Field, nullptr};
}
inline TOption Text(const char* Name, std::string& Field) {
  return {Name, nullptr, &Field};
}

// Sets the fields of Options from the pairs of argv[1..argc-1]; false for a name that is not one
// of them or a name without its value.
inline bool ParseOptions(int argc, char** argv, std::initializer_list<TOption> Options) {
  for (int i = 1; i < argc; i += 2) {
    const TOption* option = nullptr;
    for (const TOption& o : Options)
      if (std::string(argv[i]) == o.Name) option = &o;
    if (option == nullptr || i + 1 >= argc) return false;
    if (option->Number)
      *option->Number = std::atoi(argv[i + 1]);
    else
      *option->Text = argv[i + 1];
  }
  return true;
}

} // namespace pardel::bench
